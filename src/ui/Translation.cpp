// SPDX-License-Identifier: MIT
#include "Translation.h"

#include "core/UiLanguage.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace
{

// The application owns the translator, so whether it speaks English is asked of it rather than
// kept beside it.
QString englishTranslatorName()
{
    return QStringLiteral("pinletEnglish");
}

} // namespace

void installTranslation(QCoreApplication &app, UiLanguage language)
{
    if (language != UiLanguage::English)
        return;
    // A child of the application: it lives as long as the translation is installed.
    auto *english = new QTranslator(&app);
    if (!english->load(QStringLiteral(":/pinlet/translations/pinlet_en.qm")) ||
        !app.installTranslator(english)) {
        delete english;
        return;
    }
    english->setObjectName(englishTranslatorName());
}

QString helpTextPath()
{
    const QCoreApplication *app = QCoreApplication::instance();
    const bool speaksEnglish =
        app && app->findChild<QTranslator *>(englishTranslatorName(), Qt::FindDirectChildrenOnly);
    return speaksEnglish ? QStringLiteral(":/pinlet/help_en.txt")
                         : QStringLiteral(":/pinlet/help.txt");
}
