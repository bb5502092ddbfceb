// SPDX-License-Identifier: MIT
// Which language the windows speak, from the locale settings a desktop, a script or a user sets.
#include "core/UiLanguage.h"

#include <QTest>

Q_DECLARE_METATYPE(UiLanguage)

class tst_UiLanguage : public QObject
{
    Q_OBJECT
private slots:
    void language_data()
    {
        QTest::addColumn<QString>("messagesLocale");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<UiLanguage>("expected");
        const auto ja = UiLanguage::Japanese;
        const auto en = UiLanguage::English;
        const QStringList japanese{"ja-JP", "ja-Jpan-JP", "ja"};
        const QStringList english{"en-US", "en-Latn-US", "en"};
        const QStringList german{"de-DE", "de-Latn-DE", "de"};
        QTest::newRow("Japanese desktop") << "ja_JP.UTF-8" << japanese << ja;
        QTest::newRow("English desktop") << "en_US.UTF-8" << english << en;
        QTest::newRow("German desktop") << "de_DE.UTF-8" << german << en;
        QTest::newRow("Brazilian Portuguese") << "pt_BR.UTF-8" << QStringList{"pt-BR", "pt"} << en;
        // Scripts and tests: the C locale, whatever LANGUAGE would prefer (gettext ignores it
        // there too).
        QTest::newRow("C") << "C" << QStringList{"C"} << ja;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << QStringList{"C"} << ja;
        QTest::newRow("POSIX") << "POSIX" << QStringList{"C"} << ja;
        QTest::newRow("C with LANGUAGE=de") << "C.UTF-8" << german << ja;
        QTest::newRow("nothing set") << "" << QStringList{"C"} << ja;
        // LANGUAGE's order of preference: the first of the two languages the program has.
        QTest::newRow("LANGUAGE=en:ja on a Japanese desktop")
            << "ja_JP.UTF-8" << QStringList{"en", "en-Latn-US", "ja", "ja-Jpan-JP"} << en;
        QTest::newRow("LANGUAGE=fr:ja") << "fr_FR.UTF-8" << QStringList{"fr", "ja"} << ja;
        QTest::newRow("LANGUAGE=fr:en:ja") << "fr_FR.UTF-8" << QStringList{"fr", "en", "ja"} << en;
        // Windows sets no LC_* or LANG: its own display language decides.
        QTest::newRow("Windows in Japanese") << "" << japanese << ja;
        QTest::newRow("Windows in English") << "" << english << en;
        // A language whose code only starts like Japanese's (Jamaican Creole).
        QTest::newRow("jam") << "" << QStringList{"jam-JM", "jam"} << en;
    }
    void language()
    {
        QFETCH(QString, messagesLocale);
        QFETCH(QStringList, uiLanguages);
        QFETCH(UiLanguage, expected);
        QCOMPARE(uiLanguageFor(messagesLocale, uiLanguages), expected);
    }
};

QTEST_GUILESS_MAIN(tst_UiLanguage)
#include "tst_UiLanguage.moc"
