// SPDX-License-Identifier: MIT
#include "UnderWine.h"
#include "core/EditableLine.h"
#include "noteedit/NoteEdit.h"
#include "noteedit/NoteEditAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTextCharFormat>
#include <QTextLayout>

#include <iterator>
#include <memory>

namespace
{

// A line far wider than the edit: "word0 word1 word2 …".
QString longLine(int words)
{
    QString line;
    for (int i = 0; i < words; ++i)
        line += QStringLiteral("word%1 ").arg(i);
    return line;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// What assistive tools are told, one entry per event: its kind, where, and the text it carries.
struct Heard {
    QAccessible::Event type;
    int position;
    QString text;
};
QList<Heard> heard;

void hear(QAccessibleEvent *event)
{
    Heard h{event->type(), -1, QString()};
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        h.position = inserted->changePosition();
        h.text = inserted->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        h.position = removed->changePosition();
        h.text = removed->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        h.position = updated->changePosition();
        h.text = updated->textRemoved() + u'|' + updated->textInserted();
        break;
    }
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        h.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    default:
        return;
    }
    heard.append(h);
}

QList<QAccessible::Event> heardTypes()
{
    QList<QAccessible::Event> types;
    for (const Heard &h : heard)
        types << h.type;
    return types;
}

// Dark pixels of an image: the letters of black text on a light ground.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class tst_NoteEdit : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_edit = std::make_unique<NoteEdit>();
        QFont font(QStringLiteral("BIZ UDPGothic"));
        font.setPixelSize(15);
        m_edit->setFont(font);
        m_edit->resize(200, 25);
        m_edit->show();
        QApplication::setActiveWindow(m_edit.get());
        m_edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_edit.get()));
    }
    void cleanup()
    {
        m_edit.reset();
        QGuiApplication::clipboard()->clear();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursorAfter");
        QTest::addColumn<QString>("selected");

        const QString words = QStringLiteral("one two three");
        QTest::newRow("word right") << words << 0 << QKeySequence("Ctrl+Right") << words << 4 << "";
        QTest::newRow("word left") << words << 6 << QKeySequence("Ctrl+Left") << words << 4 << "";
        QTest::newRow("select to the end")
            << words << 4 << QKeySequence("Shift+End") << words << 13 << "two three";
        QTest::newRow("Right ends a selection at its end")
            << words << 4 << QKeySequence("Shift+End, Right") << words << 13 << "";
        QTest::newRow("Left ends a selection at its start")
            << words << 4 << QKeySequence("Shift+End, Left") << words << 4 << "";
        QTest::newRow("Home") << words << 5 << QKeySequence("Home") << words << 0 << "";
        QTest::newRow("typing replaces the selection")
            << words << 0 << QKeySequence("Ctrl+A, X") << "x" << 1 << "";
        QTest::newRow("Ctrl+Backspace takes the word before")
            << words << 8 << QKeySequence("Ctrl+Backspace") << "one three" << 4 << "";
        QTest::newRow("Ctrl+Del takes the word after")
            << words << 4 << QKeySequence("Ctrl+Del") << "one three" << 4 << "";
        QTest::newRow("undo brings the selection back")
            << words << 0 << QKeySequence("Ctrl+A, Del, Ctrl+Z") << words << 13 << words;
        QTest::newRow("a Ctrl combination types nothing")
            << words << 3 << QKeySequence("Ctrl+B") << words << 3 << "";
        QTest::newRow("a hot key types nothing")
            << words << 3 << QKeySequence("Ctrl+Alt+1, Ctrl+Alt+X") << words << 3 << "";
        QTest::newRow("Return, Escape and Up are not the edit's")
            << words << 3 << QKeySequence("Return, Esc, Up") << words << 3 << "";
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QKeySequence, keys);
        m_edit->setText(text);
        m_edit->setCursorPosition(cursor);
        for (uint i = 0; i < uint(keys.count()); ++i)
            QTest::keyClick(m_edit.get(), keys[i].key(), keys[i].keyboardModifiers());
        QTEST(m_edit->text(), "expected");
        QTEST(int(m_edit->cursorPosition()), "cursorAfter");
        QTEST(m_edit->selectedText(), "selected");
    }

    void keysThatAreNotTheEditsGoToTheWindow()
    {
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(m_edit.get(), &returnKey);
        QVERIFY(!returnKey.isAccepted());
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(m_edit.get(), &letter);
        QVERIFY(letter.isAccepted());
    }

    void textChangedOnlyWhenTheTextChanges()
    {
        m_edit->setText(QStringLiteral("abc"));
        QSignalSpy changes(m_edit.get(), &NoteEdit::textChanged);
        QTest::keyClick(m_edit.get(), Qt::Key_Left);
        QTest::keyClick(m_edit.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(changes.size(), 0);
        QTest::keyClick(m_edit.get(), Qt::Key_D);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(m_edit->text(), QStringLiteral("abd"));
    }

    void clipboard()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        m_edit->setText(QStringLiteral("one two three"));
        m_edit->setSelection(4, 3);
        QTest::keyClick(m_edit.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("two"));
        QTest::keyClick(m_edit.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("one  three"));
        // The note holds one line: a pasted text stops at its first line break.
        clipboard->setText(QStringLiteral("first\nsecond"));
        QTest::keyClick(m_edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("one first three"));
        QCOMPARE(m_edit->cursorPosition(), 9);
        // A transfer that brings nothing (a large clipboard whose owner gave up) leaves the
        // selection where it is.
        m_edit->setSelection(0, 3);
        clipboard->clear();
        QTest::keyClick(m_edit.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("one first three"));
        QCOMPARE(m_edit->selectedText(), QStringLiteral("one"));
    }

    void mouseSelection()
    {
        if (underWine())
            QSKIP("Under wine the font's advances Qt measures differ by a pixel from those it lays "
                  "out; not seen on Windows itself yet");
        const QString text = QStringLiteral("one two three");
        m_edit->setText(text);
        const QFontMetrics metrics(m_edit->font());
        const auto xBefore = [&](int index) {
            return 3 + metrics.horizontalAdvance(text.left(index)) + 1;
        };
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(xBefore(4), 12));
        QCOMPARE(m_edit->cursorPosition(), 4);
        QVERIFY(!m_edit->hasSelectedText());
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(xBefore(7), 12));
        QCOMPARE(m_edit->selectedText(), QStringLiteral("two"));

        QTest::mousePress(m_edit.get(), Qt::LeftButton, {}, QPoint(xBefore(0), 12));
        QTest::mouseMove(m_edit.get(), QPoint(xBefore(3), 12));
        QTest::mouseRelease(m_edit.get(), Qt::LeftButton, {}, QPoint(xBefore(3), 12));
        QCOMPARE(m_edit->selectedText(), QStringLiteral("one"));

        QTest::mouseDClick(m_edit.get(), Qt::LeftButton, {}, QPoint(xBefore(9), 12));
        QCOMPARE(m_edit->selectedText(), QStringLiteral("three"));
    }

    void theCaretStaysInView_data()
    {
        QTest::addColumn<int>("words");
        QTest::newRow("a line of a few screens") << 60;
        QTest::newRow("a line of megabytes") << 700'000;
    }
    void theCaretStaysInView()
    {
        QFETCH(int, words);
        const QString line = longLine(words);
        m_edit->setNoteText(line);
        QCOMPARE(m_edit->text().size(), line.size());
        QCOMPARE(m_edit->cursorPosition(), 0);
        QCOMPARE(m_edit->firstVisibleCharacter(), 0);

        QTest::keyClick(m_edit.get(), Qt::Key_End);
        QVERIFY(m_edit->firstVisibleCharacter() > 0);
        QVERIFY2(caretIsInView(), qPrintable(caretText()));
        // The last characters are what is drawn, right up to the caret.
        QVERIFY(caretRect().x() > m_edit->width() / 2);

        QTest::keyClicks(m_edit.get(), QStringLiteral("end"));
        QVERIFY(m_edit->text().endsWith(QStringLiteral(" end")));
        QVERIFY2(caretIsInView(), qPrintable(caretText()));

        // A click at the right edge lands among the last characters.
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(m_edit->width() - 4, 12));
        QVERIFY(m_edit->cursorPosition() > m_edit->text().size() - 40);

        QTest::keyClick(m_edit.get(), Qt::Key_Home);
        QCOMPARE(m_edit->firstVisibleCharacter(), 0);
        QVERIFY2(caretIsInView(), qPrintable(caretText()));
    }

    void textDeletedAtTheEndShowsMoreBefore()
    {
        m_edit->setText(longLine(60));
        QTest::keyClick(m_edit.get(), Qt::Key_End);
        const qsizetype firstBefore = m_edit->firstVisibleCharacter();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(m_edit.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QVERIFY(m_edit->firstVisibleCharacter() < firstBefore);
        QVERIFY(caretRect().x() > m_edit->width() / 2); // no empty room at the right
    }

    void wideningShowsMoreBefore()
    {
        m_edit->setText(longLine(60));
        QTest::keyClick(m_edit.get(), Qt::Key_End);
        const qsizetype firstBefore = m_edit->firstVisibleCharacter();
        m_edit->resize(400, 25);
        QVERIFY(m_edit->firstVisibleCharacter() < firstBefore);
        QVERIFY2(caretIsInView(), qPrintable(caretText()));
    }

    // Wherever the caret goes, in mixed text and at any width, it is in view, and the first
    // visible character is never after it.
    void theCaretIsAlwaysInView()
    {
        QRandomGenerator random(20261213); // fixed: a failure repeats
        const QString pieces[] = {QStringLiteral("word "),   QStringLiteral("文字テスト"),
                                  QStringLiteral("WWWW"),    QStringLiteral("i"),
                                  QStringLiteral("e\u0301"), QStringLiteral("\U0001F600"),
                                  QStringLiteral("   ")};
        QString text;
        while (text.size() < 3000)
            text += pieces[random.bounded(int(std::size(pieces)))];
        m_edit->setText(text);
        for (int step = 0; step < 400; ++step) {
            if (step % 50 == 0)
                m_edit->resize(20 + random.bounded(400), 25);
            switch (random.bounded(4)) {
            case 0:
                m_edit->setCursorPosition(random.bounded(int(text.size()) + 1));
                break;
            case 1:
                QTest::keyClick(m_edit.get(), Qt::Key_Right, Qt::ControlModifier);
                break;
            case 2:
                QTest::keyClick(m_edit.get(), Qt::Key_Left);
                break;
            default:
                QTest::keyClick(m_edit.get(), Qt::Key_End);
                break;
            }
            QVERIFY(m_edit->firstVisibleCharacter() <= m_edit->cursorPosition());
            QVERIFY2(caretIsInView(), qPrintable(caretText()));
        }
    }

    void theCaretShowsOnlyWithTheKeyboard()
    {
        m_edit->setText(QStringLiteral("memo"));
        QTRY_VERIFY(caretDrawn()); // it blinks: wait for its shown phase
        // The note's menu takes the keyboard: the caret goes, and comes back with it.
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.popup(m_edit->mapToGlobal(QPoint(0, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        for (int i = 0; i < 6; ++i, QTest::qWait(200))
            QVERIFY(!caretDrawn());
        menu.close();
        QTRY_VERIFY(caretDrawn());
    }

    void theCaretStopsBlinkingWhenLeftAlone()
    {
        QStyleHints *hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        // Put back however the test ends, so that a failure here leaves the later tests alone.
        const auto restoreFlashTime = qScopeGuard([&] { hints->setCursorFlashTime(flashTime); });
        hints->setCursorFlashTime(40); // ten blinks in 0.4 s
        m_edit->setText(QStringLiteral("memo"));
        QTest::qWait(2000); // with room for a slow machine
        // From now on nothing wakes the edit: no paint, and the caret stays shown.
        PaintCounter paints(m_edit.get());
        QTest::qWait(300);
        QCOMPARE(paints.count, 0);
        QVERIFY(caretDrawn());
        // Typing sets it blinking again.
        QTest::keyClick(m_edit.get(), Qt::Key_S);
        QTest::qWait(300);
        QVERIFY2(paints.count > 2, qPrintable(QString::number(paints.count)));
    }

    void inputMethod()
    {
        m_edit->setText(QStringLiteral("ab"));
        const int caretBefore = caretRect().x();

        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent composing(
            QStringLiteral("にほん"),
            {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 3, underline),
             QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1)});
        QApplication::sendEvent(m_edit.get(), &composing);
        QCOMPARE(m_edit->text(), QStringLiteral("ab")); // composing text is not the note's yet
        QVERIFY(caretRect().x() > caretBefore);

        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本"));
        QApplication::sendEvent(m_edit.get(), &commit);
        QCOMPARE(m_edit->text(), QStringLiteral("ab日本"));
        QCOMPARE(m_edit->cursorPosition(), 4);

        QInputMethodEvent replace;
        replace.setCommitString(QStringLiteral("二"), -1, 1); // the character before the caret
        QApplication::sendEvent(m_edit.get(), &replace);
        QCOMPARE(m_edit->text(), QStringLiteral("ab日二"));
    }

    // An input method may commit several lines (a clipboard entry, a compose sequence): the note
    // keeps the first, as its paste does, so that it shows what the settings file keeps.
    void inputMethodCommitsKeepOneLine_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replacing"); // characters before the caret the commit replaces
        QTest::addColumn<bool>("byClick");  // composed, then committed by a click
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret"); // after a commit by the input method
        QTest::newRow("line feed") << "x\ny" << 0 << false << "abxcd" << 3;
        QTest::newRow("carriage return and line feed") << "x\r\ny" << 0 << false << "abxcd" << 3;
        QTest::newRow("break first, replacing") << "\ny" << 1 << false << "acd" << 1;
        QTest::newRow("composition committed by a click") << "x\ny" << 0 << true << "abxcd" << 0;
    }
    void inputMethodCommitsKeepOneLine()
    {
        QFETCH(QString, commit);
        QFETCH(int, replacing);
        QFETCH(bool, byClick);
        m_edit->setText(QStringLiteral("abcd"));
        m_edit->setCursorPosition(2);
        if (byClick) {
            QInputMethodEvent composing(commit, {});
            QApplication::sendEvent(m_edit.get(), &composing);
            QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(2, 10));
        } else {
            QInputMethodEvent event;
            event.setCommitString(commit, -replacing, replacing);
            QApplication::sendEvent(m_edit.get(), &event);
            QTEST(int(m_edit->cursorPosition()), "caret");
        }
        QTEST(m_edit->text(), "expected");
    }

    void inputMethodsSeeTheTextAroundTheCaret()
    {
        const QString line = longLine(10'000);
        m_edit->setText(line);
        m_edit->setCursorPosition(30'000);
        QWidget *widget = m_edit.get();
        const QString around = widget->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int cursor = widget->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY(around.size() <= 1024);
        QCOMPARE(around.mid(cursor, 20), line.mid(30'000, 20));
        QCOMPARE(around.left(cursor).right(20), line.mid(30'000 - 20, 20));
    }

    void selectionIsHighlighted()
    {
        m_edit->setText(QStringLiteral("selected"));
        const QImage plain = m_edit->grab().toImage();
        m_edit->selectAll();
        const QImage selected = m_edit->grab().toImage();
        // Over the first letters, most pixels turn blue (the rest are the letters' strokes).
        int bluish = 0;
        int all = 0;
        for (int y = 5; y < 20; ++y) {
            for (int x = 4; x < 40; ++x, ++all) {
                const QColor before = plain.pixelColor(x, y);
                const QColor after = selected.pixelColor(x, y);
                bluish += after.blue() > before.blue() + 40;
            }
        }
        QVERIFY2(bluish > all / 2, qPrintable(QStringLiteral("%1 of %2").arg(bluish).arg(all)));
    }

    void assistiveToolsSeeAnEditableText()
    {
        m_edit->setText(longLine(100));
        m_edit->setCursorPosition(0);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_edit.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Value), m_edit->text());
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), m_edit->text().size());
        QCOMPARE(text->text(0, 5), QStringLiteral("word0"));

        // The first character is on screen and found there; one far to the right is not.
        const QRect first = text->characterRect(0);
        QVERIFY(!first.isNull());
        QCOMPARE(text->offsetAtPoint(first.center()), 0);
        QVERIFY(text->characterRect(500).isNull());

        text->setSelection(0, 0, 5);
        QCOMPARE(m_edit->selectedText(), QStringLiteral("word0"));
        QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
        QVERIFY(editable);
        editable->replaceText(0, 5, QStringLiteral("first"));
        QVERIFY(m_edit->text().startsWith(QStringLiteral("first word1")));
        editable->deleteText(0, 6);
        QVERIFY(m_edit->text().startsWith(QStringLiteral("word1")));
    }

    // Qt's offscreen platform has no accessibility bridge, so the edit never finds assistive
    // tools listening here; the announcer is driven as the edit drives it, and the e2e tier
    // listens to the real program with a real client.
    void assistiveToolsHearOnlyTheChange()
    {
        const auto restore = qScopeGuard([] { heard.clear(); });
        NoteEditAnnouncer announcer(hear);
        EditableLine line;
        // A line of a megabyte: a key is told as the one character it typed.
        line.setText(longLine(120'000));
        QVERIFY(line.size() > 1'000'000);
        line.moveCursor(10, false);
        announcer.tell(m_edit.get(), line); // the tool starts listening: no news yet
        QVERIFY(heard.isEmpty());

        const auto told = [&](auto edit) {
            heard.clear();
            edit();
            announcer.tell(m_edit.get(), line);
            return heardTypes();
        };
        QCOMPARE(
            told([&] { line.insert(QStringLiteral("x")); }),
            (QList<QAccessible::Event>{QAccessible::TextInserted, QAccessible::TextCaretMoved}));
        QCOMPARE(heard[0].position, 10);
        QCOMPARE(heard[0].text, QStringLiteral("x"));
        QCOMPARE(heard[1].position, 11);

        QCOMPARE(
            told([&] { line.backspace(); }),
            (QList<QAccessible::Event>{QAccessible::TextRemoved, QAccessible::TextCaretMoved}));
        QCOMPARE(heard[0].position, 10);
        QCOMPARE(heard[0].text, QStringLiteral("x"));

        // Delete leaves the caret where it is: the removal alone is told.
        QCOMPARE(told([&] { line.deleteForward(); }),
                 QList<QAccessible::Event>{QAccessible::TextRemoved});

        // A move is one caret event; a selection is told with its caret.
        QCOMPARE(told([&] { line.moveCursor(11, false); }),
                 QList<QAccessible::Event>{QAccessible::TextCaretMoved});
        QCOMPARE(told([&] { line.moveCursor(12, true); }),
                 (QList<QAccessible::Event>{QAccessible::TextSelectionChanged,
                                            QAccessible::TextCaretMoved}));

        // Typing over the selection: the selected part removed, the typed one inserted.
        QCOMPARE(told([&] { line.insert(QStringLiteral("z")); }),
                 (QList<QAccessible::Event>{QAccessible::TextRemoved, QAccessible::TextInserted,
                                            QAccessible::TextSelectionChanged}));
        QCOMPARE(heard[0].text.size(), 1);
        QCOMPARE(heard[1].text, QStringLiteral("z"));

        // Undo is told as the change it makes, with the selection it brings back.
        QCOMPARE(told([&] { line.undo(); }),
                 (QList<QAccessible::Event>{QAccessible::TextRemoved, QAccessible::TextInserted,
                                            QAccessible::TextSelectionChanged}));
        QCOMPARE(heard[0].text, QStringLiteral("z"));
        QCOMPARE(heard[1].position, 11);

        // Nothing moved, nothing told.
        QVERIFY(told([] {}).isEmpty());
    }

    void smallTextIsNotCut_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("10") << 10 << 13;
        QTest::newRow("11") << 11 << 14;
        QTest::newRow("12") << 12 << 16;
        QTest::newRow("15") << 15 << 20;
    }
    void smallTextIsNotCut()
    {
        QFETCH(int, size);
        QFETCH(int, height);
        if (underWine() && size == 15)
            QSKIP("Under wine the letters drawn in the edit and the same letters laid out alone "
                  "differ in a few pixels at 15 px; not seen on Windows itself yet");
        QFont font = m_edit->font();
        font.setPixelSize(size);
        m_edit->setFont(font);
        m_edit->resize(200, height);
        m_edit->clearFocus(); // no caret among the letters
        const QString text = QStringLiteral("quick jumps gyp");
        m_edit->setText(text);
        m_edit->setBackgroundColor(0xFFFFFFFF);

        // The same letters drawn with room all round: none of their pixels may be missing.
        QImage free(m_edit->size() + QSize(0, 40), QImage::Format_RGB32);
        free.fill(Qt::white);
        QTextLayout layout(text, m_edit->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QImage drawn = m_edit->grab().toImage();
        const QRect area = m_edit->rect().adjusted(3, 3, -3, -3);
        const qreal top = area.top() + (area.height() - QFontMetrics(font).height() + 1) / 2;
        {
            QPainter p(&free);
            p.setPen(Qt::black);
            layout.draw(&p, QPointF(area.left(), top + 20));
        }
        // The opaque background hides the edit box's frame: only the letters are dark.
        QCOMPARE(darkPixels(drawn), darkPixels(free));
    }

    void aClickCommitsTheCompositionWhereItIsShown()
    {
        m_edit->setText(QStringLiteral("abcdef"));
        m_edit->setCursorPosition(2);
        QInputMethodEvent composing(QStringLiteral("にほん"), {});
        QApplication::sendEvent(m_edit.get(), &composing);
        // A click after the end of the line: the composition goes in where it was shown, and
        // the caret where the click was.
        QTest::mouseClick(m_edit.get(), Qt::LeftButton, {}, QPoint(m_edit->width() - 5, 10));
        QCOMPARE(m_edit->text(), QStringLiteral("abにほんcdef"));
        QCOMPARE(m_edit->cursorPosition(), m_edit->text().size());
        // Nothing is left composing: typing goes in at the click.
        QTest::keyClick(m_edit.get(), Qt::Key_Z);
        QCOMPARE(m_edit->text(), QStringLiteral("abにほんcdefz"));
    }

    void theCompositionIsScrolledIntoView()
    {
        m_edit->setText(longLine(100));
        m_edit->setCursorPosition(m_edit->text().size());
        const QString composition = QStringLiteral("にほんごのにっき");
        // The input method's caret at the start of its text, as during a conversion.
        QInputMethodEvent caretFirst(
            composition, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 0, 1)});
        QApplication::sendEvent(m_edit.get(), &caretFirst);
        const qsizetype firstVisible = m_edit->firstVisibleCharacter();
        // Its end is in view: moving its caret there scrolls nothing.
        QInputMethodEvent caretLast(
            composition,
            {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(composition.size()), 1)});
        QApplication::sendEvent(m_edit.get(), &caretLast);
        QVERIFY2(caretIsInView(), qPrintable(caretText()));
        QCOMPARE(m_edit->firstVisibleCharacter(), firstVisible);
    }

private:
    // Whether the caret is drawn: it stands after the last letter, where only the background is
    // otherwise.
    bool caretDrawn() const
    {
        const QImage image = m_edit->grab().toImage();
        const QRect caret = caretRect();
        const int y = caret.center().y();
        const QRgb background = image.pixel(caret.right() + 4, y);
        for (int x = caret.left(); x <= caret.right(); ++x) {
            if (image.pixel(x, y) != background)
                return true;
        }
        return false;
    }
    QRect caretRect() const
    {
        return static_cast<QWidget *>(m_edit.get())
            ->inputMethodQuery(Qt::ImCursorRectangle)
            .toRect();
    }
    bool caretIsInView() const
    {
        const QRect caret = caretRect();
        return caret.left() >= 3 && caret.right() <= m_edit->width() - 3;
    }
    QString caretText() const
    {
        const QRect caret = caretRect();
        return QStringLiteral("caret at x %1..%2 of %3, first visible %4")
            .arg(caret.left())
            .arg(caret.right())
            .arg(m_edit->width())
            .arg(m_edit->firstVisibleCharacter());
    }

    std::unique_ptr<NoteEdit> m_edit;
};

QTEST_MAIN(tst_NoteEdit)
#include "tst_NoteEdit.moc"
