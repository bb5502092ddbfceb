// SPDX-License-Identifier: MIT
// The mouse gestures on the note: middle-button drag moves it, Shift+middle-button drag sets
// its width, Ctrl+wheel its text size.
#include "NoteWindow.h"

#include "core/NoteModel.h"
#include "noteedit/NoteEdit.h"
#include "platform/PlatformChoice.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

void NoteWindow::connectMouseGestures()
{
    connect(noteEdit, &NoteEdit::mouseDown, this, [this](QMouseEvent *e) {
        m_lastPressGlobal = e->globalPosition();
        startGesture(e->buttons(), e->modifiers(), float(e->position().x()));
    });
    connect(noteEdit, &NoteEdit::mouseMove, this, [this](QMouseEvent *e) {
        if (m_windowDragGrab) {
            // While the window is dragged, the pointer's moves drag it and reach no handler.
            move((e->globalPosition() - *m_windowDragGrab).toPoint());
            return;
        }
        dragWidthTo(float(e->position().x()));
    });
    connect(noteEdit, &NoteEdit::mouseUp, this, [this](QMouseEvent *) {
        m_windowDragGrab.reset();
        endGesture();
    });
    connect(noteEdit, &NoteEdit::mouseWheel, this, [this](QWheelEvent *e) {
        const QPoint delta = e->angleDelta();
        wheelTextSize(e->modifiers(), delta.y() != 0 ? delta.y() : delta.x());
    });
}

void NoteWindow::startGesture(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x)
{
    if (buttons & Qt::LeftButton)
        return;
    if (!(buttons & Qt::MiddleButton))
        return;
    if (modifiers & Qt::ShiftModifier) {
        m_widthDrag = WidthDrag{x, float(m_model.width())};
    } else {
        startWindowDrag();
    }
}

void NoteWindow::dragWidthTo(float x)
{
    if (!m_widthDrag)
        return;
    const float w =
        float(double(x) - double(m_widthDrag->startX) + double(m_widthDrag->startWidth));
    m_model.setWidth(double(w));
}

void NoteWindow::endGesture()
{
    m_widthDrag.reset();
}

void NoteWindow::wheelTextSize(Qt::KeyboardModifiers modifiers, int delta)
{
    if (!(modifiers & Qt::ControlModifier))
        return;
    m_model.setTextSize(m_model.textSize() + (delta > 0) - (delta < 0));
}

void NoteWindow::startWindowDrag()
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
