// SPDX-License-Identifier: MIT
#pragma once

class QCoreApplication;
class QString;

// Installs the English translation of the program's texts when the desktop's language asks for
// it (core/UiLanguage.h); otherwise the texts stay in Japanese, as written. Call once, after the
// application object exists and before any window is made.
void installTranslation(QCoreApplication &app);

// The about window's help text in the language installTranslation chose.
QString helpTextPath();
