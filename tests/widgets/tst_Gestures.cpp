// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/TrackBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

namespace
{

// Sends a mouse event straight to the widget and returns once it is handled. The global position
// is mapped from where the widget is at send time, so it follows the note as a drag moves it.
void sendMouse(QWidget *edit, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, edit->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(edit, &event);
}

// Takes the pressed button and the full set of held buttons separately, because the gesture code
// tells them apart: a middle press while left is held starts nothing.
void press(QWidget *edit, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(edit, QEvent::MouseButtonPress, at, button, buttons, modifiers);
}

// A move reports no changing button. The buttons argument says what is still held, which is middle
// by default, as during a drag.
void moveTo(QWidget *edit, QPointF at, Qt::MouseButtons buttons = Qt::MiddleButton)
{
    sendMouse(edit, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

// After a release no button is held any more.
void release(QWidget *edit, QPointF at, Qt::MouseButton button = Qt::MiddleButton)
{
    sendMouse(edit, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Turns the wheel vertically by delta at the fixed point (10, 5), with no pixel delta and no
// scroll phase. 120 is one notch.
void wheel(QWidget *edit, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(10, 5), edit->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &event);
}

} // namespace

// Each test starts from the shown note at 100, 100, 200 wide and 20 high, as
// pressesThatStartNothing checks.
class tst_Gestures : public ShownNoteTest
{
    Q_OBJECT
    QWidget *noteEdit() const { return noteWindow()->noteEdit; }

private slots:
    void widthDrag()
    {
        // Shift with the middle button alone starts the width drag. From then on the width follows
        // the pointer's x offset from this press.
        press(noteEdit(), QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        QVERIFY(noteWindow()->isDraggingWidth());
        // 50 to the right of the press gives 200 + 50 = 250, and the settings slider and its
        // caption follow.
        moveTo(noteEdit(), QPointF(200, 5));
        QCOMPARE(noteWindow()->width(), 250);
        QCOMPARE(settingsWindow()->widthSlider->value(), 250.0);
        QCOMPARE(settingsWindow()->widthCaption->text(), QStringLiteral("フォーム横幅 = 250"));
        // 350 to the left asks for 200 - 350 = -150, which is held at the 20 minimum.
        moveTo(noteEdit(), QPointF(-200, 5));
        QCOMPARE(noteWindow()->width(), 20);
        moveTo(noteEdit(), QPointF(150, 5));
        QCOMPARE(noteWindow()->width(), 200);
        moveTo(noteEdit(), QPointF(150.5, 5)); // asks for 200.5: ties go to the even 200
        QCOMPARE(noteWindow()->width(), 200);
        QCOMPARE(noteWindow()->pos(), QPoint(100, 100)); // the left edge stays
        release(noteEdit(), QPointF(150, 5));
        QVERIFY(!noteWindow()->isDraggingWidth());
        // After the release, a move with no button held changes nothing.
        moveTo(noteEdit(), QPointF(300, 5), Qt::NoButton);
        QCOMPARE(noteWindow()->width(), 200);
    }

    void narrowNoteStartsFromTheSlidersTwenty()
    {
        settingsWindow()->widthSlider->setValue(20);
        noteWindow()->resize(12, noteWindow()->height());
        press(noteEdit(), QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        // The drag counts from the slider's 20, not the note's 12. 30 to the right of the press
        // gives 20 + 30 = 50, while 5 to the left leaves the 12 in place.
        moveTo(noteEdit(), QPointF(0, 5));
        QCOMPARE(noteWindow()->width(), 12);
        moveTo(noteEdit(), QPointF(35, 5));
        QCOMPARE(noteWindow()->width(), 50);
        release(noteEdit(), QPointF(35, 5));
    }

    void anyReleaseEndsTheWidthDrag()
    {
        press(noteEdit(), QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        // Releasing a button other than the one that began the drag ends it too.
        release(noteEdit(), QPointF(150, 5), Qt::RightButton);
        QVERIFY(!noteWindow()->isDraggingWidth());
    }

    void pressesThatStartNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        // Each row is a press that must start neither a width drag nor a window drag.
        QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::LeftButton) << 0;
        QTest::newRow("left with Shift")
            << int(Qt::LeftButton) << int(Qt::LeftButton) << int(Qt::ShiftModifier);
        // Shift and middle, as for the width drag, but with left also held.
        QTest::newRow("middle while left is held")
            << int(Qt::MiddleButton) << int(Qt::LeftButton | Qt::MiddleButton)
            << int(Qt::ShiftModifier);
        QTest::newRow("right alone") << int(Qt::RightButton) << int(Qt::RightButton) << 0;
    }
    void pressesThatStartNothing()
    {
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        press(noteEdit(), QPointF(50, 5), Qt::MouseButton(button), Qt::MouseButtons(buttons),
              Qt::KeyboardModifiers(modifiers));
        QVERIFY(!noteWindow()->isDraggingWidth());
        // The move keeps the same buttons held, and the geometry must stay at the starting 100,
        // 100, 200, 20.
        moveTo(noteEdit(), QPointF(90, 9), Qt::MouseButtons(buttons));
        QCOMPARE(noteWindow()->geometry(), QRect(100, 100, 200, 20));
        release(noteEdit(), QPointF(90, 9), Qt::MouseButton(button));
    }

    void windowDrag_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("plain") << 0;
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Alt") << int(Qt::AltModifier);
    }
    void windowDrag()
    {
        QFETCH(int, modifiers);
        const QString text = noteWindow()->noteEdit->text();
        // Middle without Shift, plain or with Ctrl or Alt, moves the window instead of changing
        // its width.
        press(noteEdit(), QPointF(50, 5), Qt::MiddleButton, Qt::MiddleButton,
              Qt::KeyboardModifiers(modifiers));
        QVERIFY(!noteWindow()->isDraggingWidth());
        // The grabbed point follows the pointer.
        sendMouse(noteEdit(), QEvent::MouseMove, QPointF(50, 5), Qt::NoButton, Qt::MiddleButton);
        QWidget *edit = noteWindow()->noteEdit;
        // The target is 300 right and 200 down of the grabbed point in screen terms. Its local
        // position is mapped back so that local and global describe the same place.
        const QPointF globalTarget = edit->mapToGlobal(QPointF(50, 5)) + QPointF(300, 200);
        QMouseEvent move(QEvent::MouseMove, edit->mapFromGlobal(globalTarget), globalTarget,
                         Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        // 100 + 300 = 400 and 100 + 200 = 300, and the size stays 200 x 20.
        QCOMPARE(noteWindow()->pos(), QPoint(400, 300));
        QCOMPARE(noteWindow()->size(), QSize(200, 20));
        release(noteEdit(), edit->mapFromGlobal(globalTarget));
        // After the release a plain move moves nothing.
        moveTo(noteEdit(), QPointF(10, 10), Qt::NoButton);
        QCOMPARE(noteWindow()->pos(), QPoint(400, 300));
        QCOMPARE(noteWindow()->noteEdit->text(), text);
    }

    void middleButtonLeavesTheTextAndCaret()
    {
        noteWindow()->noteEdit->setCursorPosition(2);
        // A middle click without Shift leaves the text as it was and the caret at 2.
        press(noteEdit(), QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton);
        release(noteEdit(), QPointF(150, 5));
        QCOMPARE(noteWindow()->noteEdit->text(), QStringLiteral("文字テスト"));
        QCOMPARE(noteWindow()->noteEdit->cursorPosition(), 2);
    }

    void ctrlWheel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("size");
        const int ctrl = int(Qt::ControlModifier);
        // Each Ctrl wheel event moves the size by exactly one point, and only the sign of the
        // delta counts: deltas of 1, 120 and 960 all give 15 + 1 = 16.
        QTest::newRow("away") << 15 << 120 << ctrl << 16;
        QTest::newRow("towards") << 15 << -120 << ctrl << 14;
        QTest::newRow("fine-grained +1") << 15 << 1 << ctrl << 16;
        QTest::newRow("big delta still one point") << 15 << 960 << ctrl << 16;
        // The size is held within 10 to 100, so one more at 100 or one less at 10 keeps it where
        // it is.
        QTest::newRow("at 100") << 100 << 120 << ctrl << 100;
        QTest::newRow("at 10") << 10 << -120 << ctrl << 10;
        // Without Ctrl nothing changes. With Shift added as well, the step still counts.
        QTest::newRow("without Ctrl") << 15 << 120 << 0 << 15;
        QTest::newRow("Ctrl+Shift")
            << 15 << 120 << int(Qt::ControlModifier | Qt::ShiftModifier) << 16;
    }
    void ctrlWheel()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(int, size);
        // The start is set through the model, so the slider and its caption start from it too.
        model().setTextSize(start);
        wheel(noteEdit(), delta, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(model().textSize(), size);
        // The settings window is hidden; its slider and caption follow all the same.
        QVERIFY(!settingsWindow()->isVisible());
        QCOMPARE(settingsWindow()->textSizeSlider->value(), double(size));
        QCOMPARE(settingsWindow()->textSizeCaption->text(),
                 QStringLiteral("フォントサイズ=%1").arg(size));
    }
};

// Makes the main function that creates the application and runs every test slot.
QTEST_MAIN(tst_Gestures)
#include "tst_Gestures.moc"
