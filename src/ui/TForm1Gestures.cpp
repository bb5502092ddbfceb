// SPDX-License-Identifier: MIT
// The mouse gestures on the note: middle-button drag moves it, Shift+middle-button drag sets
// its width, Ctrl+wheel its text size.
#include "TForm1.h"

#include "Forms.h"
#include "TForm2.h"
#include "noteedit/NoteEdit.h"
#include "platform/PlatformChoice.h"
#include "ui/widgets/TrackBar.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

void TForm1::connectMouseGestures()
{
    connect(Edit1, &NoteEdit::mouseDown, this, [this](QMouseEvent *e) {
        m_lastPressGlobal = e->globalPosition();
        Edit1MouseDown(e->buttons(), e->modifiers(), float(e->position().x()));
    });
    connect(Edit1, &NoteEdit::mouseMove, this, [this](QMouseEvent *e) {
        if (m_windowDragGrab) {
            // While the window is dragged, the pointer's moves drag it and reach no handler.
            move((e->globalPosition() - *m_windowDragGrab).toPoint());
            return;
        }
        Edit1MouseMove(float(e->position().x()));
    });
    connect(Edit1, &NoteEdit::mouseUp, this, [this](QMouseEvent *) {
        m_windowDragGrab.reset();
        Edit1MouseUp();
    });
    connect(Edit1, &NoteEdit::mouseWheel, this, [this](QWheelEvent *e) {
        const QPoint delta = e->angleDelta();
        Edit1MouseWheel(e->modifiers(), delta.y() != 0 ? delta.y() : delta.x());
    });
}

void TForm1::Edit1MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, float X)
{
    if (buttons & Qt::LeftButton)
        return;
    if (!(buttons & Qt::MiddleButton))
        return;
    if (shift & Qt::ShiftModifier) {
        note.widthDrag = true;
        note.dragStartWidth = float(Form2->TrackBar1->value());
        note.dragStartX = X;
    } else {
        StartWindowDrag();
    }
}

void TForm1::Edit1MouseMove(float X)
{
    if (!note.widthDrag)
        return;
    const float w = float(double(X) - double(note.dragStartX) + double(note.dragStartWidth));
    Form2->TrackBar1->setValue(double(w));
}

void TForm1::Edit1MouseUp()
{
    note.widthDrag = false;
}

void TForm1::Edit1MouseWheel(Qt::KeyboardModifiers shift, int WheelDelta)
{
    if (!(shift & Qt::ControlModifier))
        return;
    note.fontHeight += (WheelDelta > 0) - (WheelDelta < 0);
    Form2->mojTakaHenko(note.fontHeight);
}

void TForm1::StartWindowDrag()
{
    // Wayland lets no program place its window: the compositor moves it, following the pointer
    // until the button is released.
    if (!windowPlacesKnown()) {
        if (QWindow *window = windowHandle())
            window->startSystemMove();
        return;
    }
    // The note follows the pointer itself until a button is released, so that the grabbed point
    // stays under the pointer. (A window-manager move would be started with button 1 and, under
    // some window managers, go on after the middle button is released.)
    m_windowDragGrab = m_lastPressGlobal - QPointF(pos());
}
