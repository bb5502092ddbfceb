// SPDX-License-Identifier: MIT
#include "core/NamedColors.h"

#include <QTest>

// Checks the color table's shape, and the lookup that maps an ARGB value back to a row of it.
class tst_NamedColors : public QObject
{
    Q_OBJECT
private slots:
    void rows()
    {
        const auto &colors = namedColors();
        // 147 colors plus a closing Null row whose argb is 0; Null sorts before Yellowgreen, so
        // the ordered checks below stop at index 146.
        QCOMPARE(colors.size(), 148);
        QCOMPARE(colors.first().name, QStringLiteral("Aliceblue"));
        QCOMPARE(colors[146].name, QStringLiteral("Yellowgreen"));
        QCOMPARE(colors.last().name, QStringLiteral("Null"));
        QCOMPARE(colors.last().argb, 0u);
        for (int i = 1; i < 147; ++i) {
            // Strict order over rows 0 to 146 also rules out duplicate names.
            QVERIFY2(colors[i - 1].name < colors[i].name, qPrintable(colors[i].name));
            QCOMPARE(colors[i].argb >> 24, 0xFFu);
            QCOMPARE(colors[i].name.mid(1), colors[i].name.mid(1).toLower());
        }
    }

    void firstRowWithColor_data()
    {
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("name");
        QTest::newRow("yellow") << 0xFFFFFF00u << "Yellow";
        // A value shared by several names maps to the earliest row, which the sorted order makes
        // the alphabetically first name.
        QTest::newRow("cyan is aqua") << 0xFF00FFFFu << "Aqua";
        QTest::newRow("magenta is fuchsia") << 0xFFFF00FFu << "Fuchsia";
        QTest::newRow("grey is gray") << 0xFF808080u << "Gray";
        QTest::newRow("dark slate grey") << 0xFF2F4F4Fu << "Darkslategray";
        QTest::newRow("black") << 0xFF000000u << "Black";
        QTest::newRow("null") << 0u << "Null";
        QTest::newRow("rebeccapurple is not CSS 3") << 0xFF663399u << "";
        // Alpha takes part in the match: 0x80 instead of 0xFF finds no row.
        QTest::newRow("half-transparent yellow") << 0x80FFFF00u << "";
    }
    void firstRowWithColor()
    {
        QFETCH(quint32, argb);
        QFETCH(QString, name);
        const int row = ::firstRowWithColor(argb);
        // A negative row means no match and is compared as an empty name.
        QCOMPARE(row >= 0 ? namedColors()[row].name : QString(), name);
    }
};

QTEST_APPLESS_MAIN(tst_NamedColors)
#include "tst_NamedColors.moc"
