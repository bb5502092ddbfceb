// SPDX-License-Identifier: MIT
#include "ToolWindow.h"

#include "BringBack.h"
#include "platform/FreeMemory.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

// A tool window that stays on top and has only a title and a close button. The fixed size stops it
// from being resized.
ToolWindow::ToolWindow(const char *name, const QString &caption, QSize clientSize)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFixedSize(clientSize);
}

void ToolWindow::bringUp()
{
    bringBack(this);
}

void ToolWindow::showEvent(QShowEvent *event)
{
    // Centred on the primary screen's free area only on the first show, so later shows keep where
    // the user left it. With no primary screen, the window is still marked placed.
    if (!m_placed) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    QWidget::showEvent(event);
}

void ToolWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only hides the program asks for, not those from the window system. The zero timer lets the
    // hide finish first.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [] { returnFreeMemoryToSystem(); });
}

void ToolWindow::keyPressEvent(QKeyEvent *event)
{
    // Reaches here when the control with the focus has no use for the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // Escape with any modifier is passed on.
    QWidget::keyPressEvent(event);
}
