// SPDX-License-Identifier: MIT
#include "core/Rounding.h"
#include "core/TextSize.h"

#include <QTest>

class tst_TextSize : public QObject
{
    Q_OBJECT
private slots:
    // Each row is a requested size and the height noteHeight must give after clamp: 0 and -5 clamp
    // to 10, 101 clamps to 100, and the .5 rows fix which way each tie goes, e.g. 15 gives 20 but
    // 25 gives 32.
    void noteHeight_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("height");
        // The sizes whose decimal product ends in .5 are the ones where rounding can go wrong.
        const QList<QPair<int, int>> cases = {
            {0, 13},  {10, 13},  {15, 20},  {25, 32},   {35, 46},   {45, 58}, {55, 72}, {65, 84},
            {75, 98}, {85, 110}, {95, 123}, {100, 130}, {101, 130}, {-5, 13}, {11, 14}, {50, 65}};
        for (const auto &[requested, height] : cases)
            QTest::addRow("%d", requested) << requested << height;
    }
    void noteHeight()
    {
        QFETCH(int, requested);
        QFETCH(int, height);
        QCOMPARE(TextSize::noteHeight(TextSize::clamp(requested)), height);
    }

    // For each size from 1 to 1000 whose product with 1.3 is not within 1e-6 of a half, noteHeight
    // must match std::lround of the double product, e.g. 11 gives 14.3 and so 14. Ties are left to
    // the table above.
    void noteHeightAgreesWithPlainRoundingAwayFromHalves()
    {
        // Where the product is not near a half, the exact product and a double product agree.
        for (int size = 1; size <= 1000; ++size) {
            const double product = size * 1.3;
            if (std::abs(product - std::floor(product) - 0.5) < 1e-6)
                continue;
            QCOMPARE(TextSize::noteHeight(size), int(std::lround(product)));
        }
    }

    void clamp_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("clamped");
        QTest::newRow("below") << 5 << 10;
        QTest::newRow("minimum") << 10 << 10;
        QTest::newRow("inside") << 37 << 37;
        QTest::newRow("maximum") << 100 << 100;
        QTest::newRow("above") << 500 << 100;
        // Even the most negative int clamps to the minimum.
        QTest::newRow("int min") << std::numeric_limits<int>::min() << 10;
    }
    void clamp()
    {
        QFETCH(int, size);
        QFETCH(int, clamped);
        QCOMPARE(TextSize::clamp(size), clamped);
    }

    // Ties go to the even whole number on both sides of zero: 36.5 gives 36, 37.5 gives 38, -0.5
    // gives 0 and -1.5 gives -2.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("37.5") << 37.5 << 38;
        QTest::newRow("36.5") << 36.5 << 36;
        QTest::newRow("20.5") << 20.5 << 20;
        QTest::newRow("21.5") << 21.5 << 22;
        QTest::newRow("200.4") << 200.4 << 200;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        // The leading :: reaches the free function, which this slot's own name would otherwise
        // hide.
        QCOMPARE(::roundHalfEven(value), rounded);
    }
};

QTEST_APPLESS_MAIN(tst_TextSize)
#include "tst_TextSize.moc"
