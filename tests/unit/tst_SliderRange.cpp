// SPDX-License-Identifier: MIT
#include "core/SliderRange.h"

#include <QTest>

class tst_SliderRange : public QObject
{
    Q_OBJECT
private slots:
    void normalise_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");

        // The width slider: whole numbers from 20 to 1000.
        QTest::newRow("width inside") << 20.0 << 1000.0 << 1.0 << 250.0 << 250.0;
        // A tie between two grid points goes to the even one: 20.5 gives 20 and 21.5 gives 22, so
        // plain rounding half up would fail these rows.
        QTest::newRow("width half to even down") << 20.0 << 1000.0 << 1.0 << 20.5 << 20.0;
        QTest::newRow("width half to even up") << 20.0 << 1000.0 << 1.0 << 21.5 << 22.0;
        QTest::newRow("width 200.5") << 20.0 << 1000.0 << 1.0 << 200.5 << 200.0;
        QTest::newRow("width above") << 20.0 << 1000.0 << 1.0 << 1500.0 << 1000.0;
        QTest::newRow("width below") << 20.0 << 1000.0 << 1.0 << -150.0 << 20.0;
        // 999.6 rounds up to 1000, which is also the maximum, so the result is both on the grid
        // and inside the range.
        QTest::newRow("width near max") << 20.0 << 1000.0 << 1.0 << 999.6 << 1000.0;
        QTest::newRow("width within tolerance of min")
            << 20.0 << 1000.0 << 1.0 << 20.0 + 1e-13 << 20.0;
        // The text-size slider: continuous from 10 to 100.
        QTest::newRow("size keeps fraction") << 10.0 << 100.0 << 0.0 << 37.5 << 37.5;
        // With step 0 there is no grid, so only the range applies: 150 becomes 100 and 0 becomes
        // 10.
        QTest::newRow("size above") << 10.0 << 100.0 << 0.0 << 150.0 << 100.0;
        QTest::newRow("size below") << 10.0 << 100.0 << 0.0 << 0.0 << 10.0;
        // A step other than 1.
        QTest::newRow("step 5") << 0.0 << 100.0 << 5.0 << 12.5 << 10.0;
        // With step 5, 12.5 is a tie between 10 and 15 and goes to the even multiple, 10, while 13
        // lies nearer 15.
        QTest::newRow("step 5 up") << 0.0 << 100.0 << 5.0 << 13.0 << 15.0;
    }
    void normalise()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(double, value);
        QFETCH(double, expected);
        // The range is built from {minimum, maximum, step}, and normalise must bring the input
        // inside it and, for a step above zero, onto the step's grid.
        QCOMPARE(SliderRange({minimum, maximum, step}).normalise(value), expected);
    }

    void sameValue_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << 20.0 << 20.0 << true;
        // These rows bound the tolerance: from zero, 1e-12 apart still counts as the same but
        // 2e-12 does not, while near 1e6 a gap of 1e-7 (a relative 1e-13) counts and 1e-5 (a
        // relative 1e-11) does not.
        QTest::newRow("absolute tolerance") << 0.0 << 1e-12 << true;
        QTest::newRow("beyond absolute tolerance") << 0.0 << 2e-12 << false;
        QTest::newRow("relative tolerance") << 1e6 << 1e6 + 1e-7 << true;
        QTest::newRow("beyond relative tolerance") << 1e6 << 1e6 + 1e-5 << false;
        QTest::newRow("different") << 20.0 << 21.0 << false;
    }
    void sameValue()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(sameSliderValue(a, b), same);
        // Swapping the arguments must give the same answer, so the tolerance cannot depend on
        // which value comes first.
        QCOMPARE(sameSliderValue(b, a), same);
    }
};

QTEST_APPLESS_MAIN(tst_SliderRange)
#include "tst_SliderRange.moc"
