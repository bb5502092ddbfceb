// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The language the program's windows, menu and boxes speak: Japanese, the language their texts
// are written in, or English, the one translation.
enum class UiLanguage { Japanese, English };

// Japanese under a messages locale of C or POSIX (scripts and tests run under these, and gettext
// takes no language preference there either) and where Japanese comes before English among the
// desktop's languages; English for any other language. MESSAGES_LOCALE is what LC_ALL, else
// LC_MESSAGES, else LANG holds; UI_LANGUAGES the desktop's languages, most wanted first, as
// QLocale::uiLanguages() gives them ("C" for the C locale).
UiLanguage uiLanguageFor(const QString &messagesLocale, const QStringList &uiLanguages);

// The same, for this desktop: its environment and QLocale::system().
UiLanguage desktopUiLanguage();
