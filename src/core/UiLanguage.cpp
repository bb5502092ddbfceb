// SPDX-License-Identifier: MIT
#include "UiLanguage.h"

#include <QLocale>

namespace
{

bool isLanguage(const QString &tag, const QString &language)
{
    // The bare code or the code followed by '-' or '_' matches, so "ja-JP" and "ja_JP" count as
    // "ja" but "jam" does not.
    return tag == language || tag.startsWith(language + u'-') || tag.startsWith(language + u'_');
}

} // namespace

UiLanguage uiLanguageFor(const QString &messagesLocale, const QStringList &uiLanguages)
{
    if (messagesLocale == u"C" || messagesLocale == u"POSIX" || messagesLocale.startsWith(u"C."))
        return UiLanguage::Japanese;
    // The first tag that is Japanese, English or "C" decides and other languages are skipped, so
    // ["fr", "ja"] gives Japanese.
    for (const QString &tag : uiLanguages) {
        if (tag == u"C" || isLanguage(tag, QStringLiteral("ja")))
            return UiLanguage::Japanese;
        if (isLanguage(tag, QStringLiteral("en")))
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

UiLanguage desktopUiLanguage()
{
    QString messagesLocale;
    // The first non-empty variable wins: an empty LC_ALL falls through to LC_MESSAGES.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messagesLocale = qEnvironmentVariable(name);
        if (!messagesLocale.isEmpty())
            break;
    }
    return uiLanguageFor(messagesLocale, QLocale::system().uiLanguages());
}
