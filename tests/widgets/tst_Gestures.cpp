// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/TrackBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

namespace
{

void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *edit = Form1->Edit1;
    QMouseEvent event(type, at, edit->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(edit, &event);
}

void press(QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(QEvent::MouseButtonPress, at, button, buttons, modifiers);
}

void moveTo(QPointF at, Qt::MouseButtons buttons = Qt::MiddleButton)
{
    sendMouse(QEvent::MouseMove, at, Qt::NoButton, buttons);
}

void release(QPointF at, Qt::MouseButton button = Qt::MiddleButton)
{
    sendMouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    QWidget *edit = Form1->Edit1;
    QWheelEvent event(QPointF(10, 5), edit->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &event);
}

} // namespace

class tst_Gestures : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void widthDrag()
    {
        press(QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        QVERIFY(note.widthDrag);
        moveTo(QPointF(200, 5));
        QCOMPARE(Form1->width(), 250);
        QCOMPARE(Form2->TrackBar1->value(), 250.0);
        QCOMPARE(Form2->Label1->text(), QStringLiteral("フォーム横幅 = 250"));
        moveTo(QPointF(-200, 5));
        QCOMPARE(Form1->width(), 20);
        moveTo(QPointF(150, 5));
        QCOMPARE(Form1->width(), 200);
        moveTo(QPointF(150.5, 5)); // asks for 200.5: ties go to the even 200
        QCOMPARE(Form1->width(), 200);
        QCOMPARE(Form1->pos(), QPoint(100, 100)); // the left edge stays
        release(QPointF(150, 5));
        QVERIFY(!note.widthDrag);
        moveTo(QPointF(300, 5), Qt::NoButton);
        QCOMPARE(Form1->width(), 200);
    }

    void narrowNoteStartsFromTheSlidersTwenty()
    {
        Form2->TrackBar1->setValue(20);
        Form1->resize(12, Form1->height());
        press(QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        moveTo(QPointF(0, 5));
        QCOMPARE(Form1->width(), 12);
        moveTo(QPointF(35, 5));
        QCOMPARE(Form1->width(), 50);
        release(QPointF(35, 5));
    }

    void anyReleaseEndsTheWidthDrag()
    {
        press(QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier);
        release(QPointF(150, 5), Qt::RightButton);
        QVERIFY(!note.widthDrag);
    }

    void pressesThatStartNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::LeftButton) << 0;
        QTest::newRow("left with Shift")
            << int(Qt::LeftButton) << int(Qt::LeftButton) << int(Qt::ShiftModifier);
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
        press(QPointF(50, 5), Qt::MouseButton(button), Qt::MouseButtons(buttons),
              Qt::KeyboardModifiers(modifiers));
        QVERIFY(!note.widthDrag);
        moveTo(QPointF(90, 9), Qt::MouseButtons(buttons));
        QCOMPARE(Form1->geometry(), QRect(100, 100, 200, 20));
        release(QPointF(90, 9), Qt::MouseButton(button));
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
        const QString text = Form1->Edit1->text();
        press(QPointF(50, 5), Qt::MiddleButton, Qt::MiddleButton, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!note.widthDrag);
        // The grabbed point follows the pointer.
        sendMouse(QEvent::MouseMove, QPointF(50, 5), Qt::NoButton, Qt::MiddleButton);
        QWidget *edit = Form1->Edit1;
        const QPointF globalTarget = edit->mapToGlobal(QPointF(50, 5)) + QPointF(300, 200);
        QMouseEvent move(QEvent::MouseMove, edit->mapFromGlobal(globalTarget), globalTarget,
                         Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QCOMPARE(Form1->pos(), QPoint(400, 300));
        QCOMPARE(Form1->size(), QSize(200, 20));
        release(edit->mapFromGlobal(globalTarget));
        // After the release a plain move moves nothing.
        moveTo(QPointF(10, 10), Qt::NoButton);
        QCOMPARE(Form1->pos(), QPoint(400, 300));
        QCOMPARE(Form1->Edit1->text(), text);
    }

    void middleButtonLeavesTheTextAndCaret()
    {
        Form1->Edit1->setCursorPosition(2);
        press(QPointF(150, 5), Qt::MiddleButton, Qt::MiddleButton);
        release(QPointF(150, 5));
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("文字テスト"));
        QCOMPARE(Form1->Edit1->cursorPosition(), 2);
    }

    void ctrlWheel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("size");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("away") << 15 << 120 << ctrl << 16;
        QTest::newRow("towards") << 15 << -120 << ctrl << 14;
        QTest::newRow("fine-grained +1") << 15 << 1 << ctrl << 16;
        QTest::newRow("big delta still one point") << 15 << 960 << ctrl << 16;
        QTest::newRow("at 100") << 100 << 120 << ctrl << 100;
        QTest::newRow("at 10") << 10 << -120 << ctrl << 10;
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
        Form2->mojTakaHenko(start);
        wheel(delta, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(note.fontHeight, size);
        // The settings window is hidden; its slider and caption follow all the same.
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->TrackBar2->value(), double(size));
        QCOMPARE(Form2->Label2->text(), QStringLiteral("フォントサイズ=%1").arg(size));
    }
};

QTEST_MAIN(tst_Gestures)
#include "tst_Gestures.moc"
