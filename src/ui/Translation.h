// SPDX-License-Identifier: MIT
#pragma once

class QCoreApplication;
enum class UiLanguage;
class QString;

// Installs the English translation of the program's texts when `language` (the desktop's, from
// core/UiLanguage.h) is English; otherwise the texts stay in Japanese, as written. Call once,
// after the application object exists and before any window is made.
void installTranslation(QCoreApplication &app, UiLanguage language);

// The about window's help text in the language installTranslation chose.
QString helpTextPath();
