// SPDX-License-Identifier: MIT
#include "Translation.h"

#include "core/UiLanguage.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace
{

bool speaksEnglish = false;

} // namespace

void installTranslation(QCoreApplication &app)
{
    if (desktopUiLanguage() != UiLanguage::English)
        return;
    // Lives as long as the program; the application only keeps a pointer to it.
    static QTranslator english;
    if (english.load(QStringLiteral(":/pinlet/translations/pinlet_en.qm")) &&
        app.installTranslator(&english))
        speaksEnglish = true;
}

QString helpTextPath()
{
    return speaksEnglish ? QStringLiteral(":/pinlet/help_en.txt")
                         : QStringLiteral(":/pinlet/help.txt");
}
