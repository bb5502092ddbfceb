// SPDX-License-Identifier: MIT
#include "core/TextChange.h"

#include <QTest>

// Registers TextChange as a meta type so it can be a test-data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(TextChange)

class tst_TextChange : public QObject
{
    Q_OBJECT
private slots:
    void change_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // In each expected TextChange the numbers are the position, how many UTF-16 units of the
        // old text are removed there, and how many of the new text are inserted.
        QTest::addColumn<TextChange>("expected");

        const QString face = QStringLiteral("\U0001F600"); // a surrogate pair
        // Because cat shares face's first unit, a change between the two must still cover the
        // whole pair rather than start after the shared half.
        const QString cat = QStringLiteral("\U0001F431");  // the same high half as face
        // Equal texts give an empty change at the end: position 4 of the four-letter word.
        QTest::newRow("same") << QStringLiteral("memo") << QStringLiteral("memo")
                              << TextChange{4, 0, 0};
        QTest::newRow("typed at the end")
            << QStringLiteral("mem") << QStringLiteral("memo") << TextChange{3, 0, 1};
        QTest::newRow("typed in the middle")
            << QStringLiteral("mmo") << QStringLiteral("memo") << TextChange{1, 0, 1};
        QTest::newRow("typed at the start")
            << QStringLiteral("emo") << QStringLiteral("memo") << TextChange{0, 0, 1};
        QTest::newRow("backspace")
            << QStringLiteral("memo") << QStringLiteral("mem") << TextChange{3, 1, 0};
        // A doubled letter: the change is placed after the longest common start.
        QTest::newRow("one of two same letters")
            << QStringLiteral("moon") << QStringLiteral("mon") << TextChange{2, 1, 0};
        // "a " is the common start and " fox" the common end, which leaves 5 units removed and 4
        // inserted at position 2.
        QTest::newRow("selection replaced")
            << QStringLiteral("a quick fox") << QStringLiteral("a slow fox") << TextChange{2, 5, 4};
        QTest::newRow("all replaced")
            << QStringLiteral("abc") << QStringLiteral("xyz") << TextChange{0, 3, 3};
        // Long enough to be compared a block at a time, with the change inside a block.
        const QString head(5000, u'a');
        const QString tail(3001, u'b');
        // The only difference sits at index 5000, after 5000 equal units and before 3001 more.
        QTest::newRow("deep in a long line")
            << (head + u'x' + tail) << (head + u'y' + tail) << TextChange{5000, 1, 1};
        // 8001 is the whole old length, 5000 plus 3001.
        QTest::newRow("typed at the end of a long line")
            << (head + tail) << (head + tail + u'c') << TextChange{8001, 0, 1};
        QTest::newRow("removed at the start of a long line")
            << (u'c' + head + tail) << (head + tail) << TextChange{0, 1, 0};
        QTest::newRow("from empty") << QString() << QStringLiteral("memo") << TextChange{0, 0, 4};
        QTest::newRow("to empty") << QStringLiteral("memo") << QString() << TextChange{0, 4, 0};
        QTest::newRow("pair typed")
            << QStringLiteral("ab") << (u'a' + face + u'b') << TextChange{1, 0, 2};
        QTest::newRow("pair replaced by a pair with the same high half")
            << (u'a' + face + u'b') << (u'a' + cat + u'b') << TextChange{1, 2, 2};
        QTest::newRow("pair at the end replaced")
            << (u'a' + face) << (u'a' + cat) << TextChange{1, 2, 2};
        // other keeps face's second unit but not its first, so the common end must not take that
        // lone half.
        const QString other = QString(QChar(0xD83E)) + face.at(1); // face's low half
        QTest::newRow("pair replaced by a pair with the same low half")
            << (u'a' + face) << (u'a' + other) << TextChange{1, 2, 2};
        // The texts share a first unit and a whole final pair, yet the change is still the entire
        // first pair: two units from position 0.
        QTest::newRow("pair before a pair with the same low half")
            << (face + face) << (cat + face) << TextChange{0, 2, 2};
    }

    void change()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(TextChange, expected);
        const TextChange got = textChange(before, after);
        QCOMPARE(got.position, expected.position);
        QCOMPARE(got.removedLength, expected.removedLength);
        QCOMPARE(got.insertedLength, expected.insertedLength);
        // What the change describes turns the old text into the new one.
        QString rebuilt = before;
        // Apart from the expected numbers, this checks that the reported span, filled with the new
        // text's units from the same position, rebuilds the new text.
        rebuilt.replace(got.position, got.removedLength,
                        after.mid(got.position, got.insertedLength));
        QCOMPARE(rebuilt, after);
    }
};

QTEST_GUILESS_MAIN(tst_TextChange)
#include "tst_TextChange.moc"
