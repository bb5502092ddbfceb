// SPDX-License-Identifier: MIT
#include "core/WholeNumber.h"

#include <QTest>

class tst_WholeNumber : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 7777: the fallback was given

        QTest::newRow("decimal") << "123" << 123;
        QTest::newRow("negative") << "-50" << -50;
        QTest::newRow("plus sign") << "+15" << 15;
        // Blanks are allowed before the number but, as the trailing-blank row shows, not after it.
        QTest::newRow("leading blanks") << "  \t42" << 42;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // Written through long long because 2147483648 does not fit in an int, so -2147483648
        // cannot be written as a plain int literal.
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("above int max") << "2147483648" << 7777;
        QTest::newRow("unsigned yellow is out of range") << "4294967040" << 7777;
        QTest::newRow("below int min") << "-2147483649" << 7777;
        // Hex digits are read as a 32-bit pattern: 0xFFFFFF00 gives -256, while the same value in
        // decimal, 4294967040, is out of range and gives the fallback.
        QTest::newRow("hex 0x") << "0xFFFFFF00" << -256;
        QTest::newRow("hex 0X lower digits") << "0Xff000000" << -16777216;
        // Besides 0x and 0X, a bare x or X and a $ also start hex digits.
        QTest::newRow("hex x") << "x10" << 16;
        QTest::newRow("hex X") << "X1F" << 31;
        QTest::newRow("hex dollar") << "$FF" << 255;
        // A sign may come before the hex prefix and negates the value.
        QTest::newRow("hex with sign") << "-$10" << -16;
        QTest::newRow("hex with blanks") << "  0x7F" << 127;
        QTest::newRow("hex eight digits") << "$00000001" << 1;
        QTest::newRow("hex nine digits") << "0x100000000" << 7777;
        QTest::newRow("hex without digits") << "0x" << 7777;
        QTest::newRow("hex bad digit") << "0xFG" << 7777;
        QTest::newRow("empty") << "" << 7777;
        QTest::newRow("blanks only") << "   " << 7777;
        QTest::newRow("letters") << "abc" << 7777;
        QTest::newRow("trailing blank") << "12 " << 7777;
        QTest::newRow("trailing letters") << "12px" << 7777;
        QTest::newRow("fraction") << "1.5" << 7777;
        QTest::newRow("sign only") << "-" << 7777;
        QTest::newRow("two signs") << "--1" << 7777;
        // Only ASCII digits count, so full-width ones give the fallback.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << 7777;
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(readWholeNumber(text, 7777), expected);
    }
};

QTEST_APPLESS_MAIN(tst_WholeNumber)
#include "tst_WholeNumber.moc"
