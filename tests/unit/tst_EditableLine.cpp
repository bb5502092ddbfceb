// SPDX-License-Identifier: MIT
#include "core/EditableLine.h"

#include <QRandomGenerator>
#include <QTest>

#include <iterator>

using Kind = EditableLine::EditKind;

namespace
{

EditableLine lineWith(const QString &text, qsizetype cursor)
{
    EditableLine line;
    line.setText(text);
    line.moveCursor(cursor, false);
    return line;
}

// "e" followed by a combining acute accent, and a character outside the BMP (a surrogate pair).
const QString kAccented = QStringLiteral("ae\u0301b");
const QString kEmoji = QStringLiteral("a\U0001F600b");

} // namespace

class tst_EditableLine : public QObject
{
    Q_OBJECT
private slots:
    // Caret steps by character (grapheme) and by word, both ways.
    void steps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("byWord");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");

        QTest::newRow("plain") << "abc" << 1 << false << 2 << 0;
        QTest::newRow("at the start") << "abc" << 0 << false << 1 << 0;
        QTest::newRow("at the end") << "abc" << 3 << false << 3 << 2;
        QTest::newRow("over a combining mark") << kAccented << 1 << false << 3 << 0;
        QTest::newRow("back over a combining mark") << kAccented << 3 << false << 4 << 1;
        QTest::newRow("over a surrogate pair") << kEmoji << 1 << false << 3 << 0;
        QTest::newRow("back over a surrogate pair") << kEmoji << 3 << false << 4 << 1;
        QTest::newRow("Japanese") << "文字テスト" << 2 << false << 3 << 1;

        QTest::newRow("word start") << "one two three" << 4 << true << 8 << 0;
        QTest::newRow("inside a word") << "one two three" << 5 << true << 8 << 4;
        QTest::newRow("on blanks") << "one   two" << 4 << true << 6 << 0;
        QTest::newRow("punctuation run") << "a, b" << 1 << true << 3 << 0;
        QTest::newRow("word then punctuation") << "ab.cd" << 0 << true << 2 << 0;
        QTest::newRow("word at the end") << "one two" << 7 << true << 7 << 4;
        QTest::newRow("Japanese punctuation") << "文字、テスト" << 0 << true << 2 << 0;
        QTest::newRow("empty") << "" << 0 << true << 0 << 0;
    }
    void steps()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(bool, byWord);
        const EditableLine line = lineWith(text, 0);
        QTEST(int(byWord ? line.nextWord(from) : line.nextCharacter(from)), "next");
        QTEST(int(byWord ? line.previousWord(from) : line.previousCharacter(from)), "previous");
    }

    void characterStepsDeepInALongLine()
    {
        // Boundaries are found around the position, not from the start of the text.
        const QString text = QString(100'000, u'x') + kEmoji;
        const EditableLine line = lineWith(text, 0);
        QCOMPARE(line.nextCharacter(100'001), 100'003);
        QCOMPARE(line.previousCharacter(100'003), 100'001);
    }

    void neverInsideASurrogatePair()
    {
        EditableLine line = lineWith(kEmoji, 0);
        line.moveCursor(2, false);
        QCOMPARE(line.cursor(), 1);
        line.setSelection(2, 2);
        QCOMPARE(line.anchor(), 1);
    }

    void wordAround_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("word");

        QTest::newRow("a word") << "one two three" << 5 << "two";
        QTest::newRow("first character") << "one two" << 0 << "one";
        QTest::newRow("blanks") << "one   two" << 4 << "   ";
        QTest::newRow("past the end") << "one two" << 7 << "two";
        QTest::newRow("punctuation") << "a...b" << 2 << "...";
        QTest::newRow("empty") << "" << 0 << "";
    }
    void wordAround()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(QString, word);
        const EditableLine line = lineWith(text, 0);
        const auto [start, end] = line.wordAround(at);
        QCOMPARE(text.mid(start, end - start), word);
    }

    void insertReplacesTheSelection()
    {
        EditableLine line = lineWith(QStringLiteral("one two three"), 0);
        line.setSelection(4, 7);
        QCOMPARE(line.selectedText(), QStringLiteral("two"));
        QVERIFY(line.insert(QStringLiteral("2")));
        QCOMPARE(line.text(), QStringLiteral("one 2 three"));
        QCOMPARE(line.cursor(), 5);
        QVERIFY(!line.hasSelection());
        QVERIFY(!line.insert(QString())); // nothing to insert, nothing selected
    }

    void deletions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("backspace");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursorAfter");

        QTest::newRow("backspace") << "abc" << 2 << true << "ac" << 1;
        QTest::newRow("backspace at the start") << "abc" << 0 << true << "abc" << 0;
        QTest::newRow("delete") << "abc" << 1 << false << "ac" << 1;
        QTest::newRow("delete at the end") << "abc" << 3 << false << "abc" << 3;
        // Backspace takes the accent alone (to retype it); Delete takes the whole character.
        QTest::newRow("backspace a combining mark") << kAccented << 3 << true << "aeb" << 2;
        QTest::newRow("delete an accented letter") << kAccented << 1 << false << "ab" << 1;
        QTest::newRow("backspace a surrogate pair") << kEmoji << 3 << true << "ab" << 1;
        QTest::newRow("delete a surrogate pair") << kEmoji << 1 << false << "ab" << 1;
    }
    void deletions()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(bool, backspace);
        QFETCH(QString, expected);
        QFETCH(int, cursorAfter);
        EditableLine line = lineWith(text, cursor);
        const bool changed = backspace ? line.backspace() : line.deleteForward();
        QCOMPARE(changed, expected != text);
        QCOMPARE(line.text(), expected);
        QCOMPARE(line.cursor(), cursorAfter);
    }

    void typingIsUndoneAsOne()
    {
        EditableLine line = lineWith(QStringLiteral("note"), 4);
        for (QChar c : QStringLiteral(" to self"))
            line.insert(QString(c), Kind::Typing);
        QCOMPARE(line.text(), QStringLiteral("note to self"));
        QVERIFY(line.undo());
        QCOMPARE(line.text(), QStringLiteral("note"));
        QCOMPARE(line.cursor(), 4);
        QVERIFY(!line.isUndoAvailable());
        QVERIFY(line.redo());
        QCOMPARE(line.text(), QStringLiteral("note to self"));
        QCOMPARE(line.cursor(), 12);
    }

    void aCaretMoveEndsTheTypingGroup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("caretMoves"); // the caret positions moved to, in order
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("text");

        QTest::newRow("moved elsewhere") << "ab" << QList<int>{0} << "c"
                                         << "cab";
        // Left then Right: the caret is back where the typing would go on.
        QTest::newRow("moved away and back") << "hello" << QList<int>{4, 5} << " world"
                                             << "hello world";
    }
    void aCaretMoveEndsTheTypingGroup()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, caretMoves);
        QFETCH(QString, typedAfter);
        EditableLine line = lineWith(QString(), 0);
        for (QChar c : typed)
            line.insert(QString(c), Kind::Typing);
        for (const int position : caretMoves)
            line.moveCursor(position, false);
        for (QChar c : typedAfter)
            line.insert(QString(c), Kind::Typing);
        QTEST(line.text(), "text");
        QVERIFY(line.undo());
        QCOMPARE(line.text(), typed);
        QVERIFY(line.undo());
        QCOMPARE(line.text(), QString());
    }

    void deletionRunsAreUndoneAsOne()
    {
        EditableLine line = lineWith(QStringLiteral("abcdef"), 4);
        line.backspace();
        line.backspace(); // "abef"
        line.deleteForward();
        line.deleteForward(); // "ab"
        QCOMPARE(line.text(), QStringLiteral("ab"));
        QVERIFY(line.undo());
        QCOMPARE(line.text(), QStringLiteral("abcdef"));
        QCOMPARE(line.cursor(), 4);
        QVERIFY(!line.undo());
    }

    void undoRestoresTheSelection()
    {
        EditableLine line = lineWith(QStringLiteral("one two"), 0);
        line.setSelection(7, 4);
        line.insert(QStringLiteral("2"), Kind::Typing);
        QCOMPARE(line.text(), QStringLiteral("one 2"));
        QVERIFY(line.undo());
        QCOMPARE(line.text(), QStringLiteral("one two"));
        QCOMPARE(line.anchor(), 7);
        QCOMPARE(line.cursor(), 4);
    }

    void aNewEditForgetsWhatCouldBeRedone()
    {
        EditableLine line = lineWith(QStringLiteral("a"), 1);
        line.insert(QStringLiteral("b"));
        line.undo();
        QVERIFY(line.isRedoAvailable());
        line.insert(QStringLiteral("c"));
        QVERIFY(!line.isRedoAvailable());
        QVERIFY(!line.redo());
        QCOMPARE(line.text(), QStringLiteral("ac"));
    }

    // Any sequence of edits, caret moves, undos and redos keeps the caret and the anchor on the
    // text and off the middle of a surrogate pair, and undoing everything then redoing
    // everything retraces the texts exactly.
    void anyEditSequenceRetraces()
    {
        QRandomGenerator random(20261213); // fixed: a failure repeats
        const QString pieces[] = {QStringLiteral("a"),
                                  QStringLiteral(" "),
                                  QStringLiteral("文字"),
                                  QStringLiteral("\U0001F600"),
                                  QStringLiteral("e\u0301"),
                                  QStringLiteral(".,"),
                                  QString()};
        EditableLine line = lineWith(QStringLiteral("start text"), 5);
        const QString first = line.text();
        for (int step = 0; step < 3000; ++step) {
            const qsizetype at = random.bounded(int(line.size()) + 1);
            const QString &piece = pieces[random.bounded(int(std::size(pieces)))];
            switch (random.bounded(9)) {
            case 0:
                line.insert(piece, Kind::Typing);
                break;
            case 1:
                line.insert(piece);
                break;
            case 2:
                line.backspace();
                break;
            case 3:
                line.deleteForward();
                break;
            case 4:
                line.moveCursor(at, random.bounded(2) == 1);
                break;
            case 5:
                line.moveCursor(random.bounded(2) ? line.nextWord(line.cursor())
                                                  : line.previousCharacter(line.cursor()),
                                false);
                break;
            case 6:
                line.remove(at, at + random.bounded(4));
                break;
            case 7:
                line.undo();
                break;
            default:
                line.redo();
                break;
            }
            for (const qsizetype position : {line.cursor(), line.anchor()}) {
                QVERIFY(position >= 0 && position <= line.size());
                QVERIFY2(position == 0 || position == line.size() ||
                             !line.text()[position].isLowSurrogate(),
                         qPrintable(QStringLiteral("step %1 at %2").arg(step).arg(position)));
            }
        }
        while (line.redo()) {
        }
        const QString last = line.text();
        while (line.undo()) {
        }
        QCOMPARE(line.text(), first);
        while (line.redo()) {
        }
        QCOMPARE(line.text(), last);
    }

    // Undo keeps its steps up to a budget of bytes of text, counting what each step removed and
    // inserted; the oldest go first, and the latest stays whatever its size.
    void undoKeepsToItsBudget_data()
    {
        QTest::addColumn<int>("budget");
        QTest::addColumn<QStringList>("edits"); // each one whole step at the end of the line
        QTest::addColumn<bool>("replaceAll");   // each edit replaces the whole text instead
        QTest::addColumn<int>("steps");         // how many undo takes back
        QTest::addColumn<QString>("oldest");    // the text once everything kept is undone

        const QStringList three = {QStringLiteral("aaaa"), QStringLiteral("bbbb"),
                                   QStringLiteral("cccc")};
        QTest::newRow("within the budget") << 1000 << three << false << 3 << "";
        QTest::newRow("just within") << 24 << three << false << 3 << "";
        QTest::newRow("oldest dropped") << 23 << three << false << 2 << "aaaa";
        QTest::newRow("two oldest dropped") << 8 << three << false << 1 << "aaaabbbb";
        QTest::newRow("latest kept beyond the budget")
            << 4 << QStringList{QStringLiteral("aa"), QStringLiteral("bbbbbbbb")} << false << 1
            << "aa";
        // A replacement holds both the old text and the new: 8, then 16, then 16 bytes.
        QTest::newRow("replacements, within") << 40 << three << true << 3 << "";
        QTest::newRow("replacements, oldest dropped") << 39 << three << true << 2 << "aaaa";
        QTest::newRow("no budget") << 0 << three << false << 1 << "aaaabbbb";
    }
    void undoKeepsToItsBudget()
    {
        QFETCH(int, budget);
        QFETCH(QStringList, edits);
        QFETCH(bool, replaceAll);
        EditableLine line(budget);
        for (const QString &edit : edits) {
            if (replaceAll)
                line.replaceAll(edit);
            else
                line.insert(edit);
        }
        const QString last = line.text();
        int steps = 0;
        while (line.undo())
            ++steps;
        QTEST(steps, "steps");
        QTEST(line.text(), "oldest");
        // What was undone can all be redone, and the budget held through it.
        while (line.redo()) {
        }
        QCOMPARE(line.text(), last);
    }

    void undoneStepsCountTowardsTheBudget()
    {
        // 8 bytes a step: what can be redone is still held, until a new edit forgets it, and the
        // steps that can be undone then all fit again.
        EditableLine line(24);
        for (const char *piece : {"aaaa", "bbbb", "cccc"})
            line.insert(QString::fromLatin1(piece));
        QVERIFY(line.undo());
        QCOMPARE(line.undoBytes(), qsizetype(24));
        line.insert(QStringLiteral("dddd"));
        QCOMPARE(line.undoBytes(), qsizetype(24));
        QVERIFY(line.undo());
        QVERIFY(line.undo());
        QVERIFY(line.undo());
        QCOMPARE(line.text(), QString());
    }

    // The line never holds a line break: the settings file could not keep it. Whatever comes in
    // keeps what stands before the first one, as the note's paste does.
    void holdsOneLine_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("line feed") << "first\nsecond"
                                   << "first";
        QTest::newRow("carriage return") << "first\rsecond"
                                         << "first";
        QTest::newRow("both") << "first\r\nsecond"
                              << "first";
        QTest::newRow("line feed, later a carriage return") << "first\nse\rcond"
                                                            << "first";
        QTest::newRow("break first") << "\nsecond"
                                     << "";
        QTest::newRow("one line") << "one line"
                                  << "one line";
        // Other separators are kept by the file and drawn as blanks.
        QTest::newRow("line separator") << "a\u2028b"
                                        << "a\u2028b";
    }
    void holdsOneLine()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        EditableLine set;
        set.setText(given);
        QCOMPARE(set.text(), kept);

        EditableLine typed = lineWith(QStringLiteral("<>"), 1);
        typed.insert(given, Kind::Typing);
        QCOMPARE(typed.text(), QStringLiteral("<") + kept + QStringLiteral(">"));
        QCOMPARE(typed.cursor(), 1 + kept.size());

        EditableLine replaced = lineWith(QStringLiteral("old"), 1);
        replaced.replaceAll(given);
        QCOMPARE(replaced.text(), kept);
        replaced.undo();
        QCOMPARE(replaced.text(), QStringLiteral("old"));
    }

    // The text lies around a gap left at the place of the last edit: a second edit just before
    // it, at it, just after it, across it or far from it reads and changes the right characters,
    // and undo puts back both edits wherever the gap went meanwhile.
    void editsAroundTheGap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        // The first edit types "XY" at 4: "abcdXYefgh", the gap after "XY" (at 6).
        QTest::newRow("typed on at the gap") << 6 << 6 << QStringLiteral("Z");
        QTest::newRow("just before the gap") << 5 << 5 << QStringLiteral("Z");
        QTest::newRow("one after the gap") << 7 << 7 << QStringLiteral("Z");
        QTest::newRow("removed before the gap") << 3 << 6 << QString();
        QTest::newRow("removed after the gap") << 6 << 9 << QString();
        QTest::newRow("replaced across the gap") << 5 << 8 << QStringLiteral("Z");
        QTest::newRow("at the start") << 0 << 1 << QStringLiteral("Z");
        QTest::newRow("at the end") << 10 << 10 << QStringLiteral("Z");
        QTest::newRow("more than the gap holds")
            << 2 << 8 << QString(1000, u'w') + QStringLiteral("\U0001F600");
    }
    void editsAroundTheGap()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        const QString first = QStringLiteral("abcdefgh");
        EditableLine line = lineWith(first, 4);
        line.insert(QStringLiteral("XY"));
        QString expected = QStringLiteral("abcdXYefgh");
        QCOMPARE(line.text(), expected);

        line.setSelection(from, to);
        QVERIFY(line.insert(typed)); // an empty one removes the selection
        expected.replace(from, to - from, typed);
        QCOMPARE(line.text(), expected);
        QCOMPARE(line.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(line.at(i), expected.at(i));
        // Every part, those that span where the gap lies included.
        for (qsizetype start = 0; start <= expected.size(); start += 3)
            QCOMPARE(line.mid(start, 5), expected.mid(start, 5));

        QVERIFY(line.undo());
        QCOMPARE(line.text(), QStringLiteral("abcdXYefgh"));
        QVERIFY(line.undo());
        QCOMPARE(line.text(), first);
        QVERIFY(line.redo());
        QVERIFY(line.redo());
        QCOMPARE(line.text(), expected);
    }

    // The whole text is put together again after each change: a copy handed out before stays
    // as it was, and one nobody holds any more is written over with the text as it is now,
    // longer or shorter.
    void wholeTextFollowsEachChange()
    {
        EditableLine line = lineWith(QStringLiteral("abcdef"), 6);
        const QString held = line.text();
        line.backspace();
        QCOMPARE(held, QStringLiteral("abcdef"));
        QCOMPARE(line.text(), QStringLiteral("abcde"));
        line.insert(QStringLiteral("XYZ"));
        QCOMPARE(line.text(), QStringLiteral("abcdeXYZ"));
        line.remove(0, 7);
        QCOMPARE(line.text(), QStringLiteral("Z"));
        line.undo();
        QCOMPARE(line.text(), QStringLiteral("abcdeXYZ"));
    }

    void setTextForgetsTheHistory()
    {
        EditableLine line = lineWith(QStringLiteral("a"), 1);
        line.insert(QStringLiteral("b"));
        line.setText(QStringLiteral("new"));
        QVERIFY(!line.isUndoAvailable());
        QCOMPARE(line.cursor(), 3);
        QVERIFY(!line.hasSelection());
    }
};

QTEST_GUILESS_MAIN(tst_EditableLine)
#include "tst_EditableLine.moc"
