// SPDX-License-Identifier: MIT
#include "StartSteps.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <ctime>

// Debug messages in this category are off unless the logging rules turn them on, so by default
// nothing below is logged.
Q_LOGGING_CATEGORY(lcStartup, "pinlet.startup", QtWarningMsg)

namespace
{

// Gives the top-level window of a widget receiver, so that a paint of a child such as the edit
// counts as a paint of the note; a non-widget gives null.
const QWidget *noteWindowOf(const QObject *receiver)
{
    if (receiver->isWidgetType()) {
        const auto *widget = static_cast<const QWidget *>(receiver);
        return widget->isWindow() ? widget : widget->window();
    }
    return nullptr;
}

} // namespace

// Watching is decided once, here: turning the category on later starts nothing.
StartSteps::StartSteps() : m_watching(lcStartup().isDebugEnabled())
{
    if (m_watching)
        say("application");
}

void StartSteps::look(const QObject *receiver, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (receiver->objectName() == QLatin1String("Form1"))
            tell(NoteShown, "note-shown");
        else if (receiver->objectName() == QLatin1String("InformationBox"))
            tell(BoxShown, "box-shown");
        break;
    case QEvent::Expose:
        // Expose goes to the window object rather than the widget, so it is matched by type and
        // its own name.
        if (receiver->isWindowType() && receiver->objectName() == QLatin1String("Form1Window"))
            tell(NoteExposed, "note-exposed");
        break;
    case QEvent::Paint:
        if (const QWidget *window = noteWindowOf(receiver);
            window && window->objectName() == QLatin1String("Form1"))
            tell(NotePainted, "note-painted");
        break;
    default:
        break;
    }
}

void StartSteps::tell(Step step, const char *what)
{
    // Each step is told only once.
    if (m_told & step)
        return;
    m_told |= step;
    // Once all four bits are set (1|2|4|8 = 15), watching stops and seen() tests the flag alone.
    m_watching = m_told != AllSteps;
    say(what);
}

void StartSteps::say(const char *what)
{
    // Wall time in microseconds, then std::clock's CPU time in clock ticks.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    qCDebug(lcStartup, "%s %lld %ld", what, static_cast<long long>(now.count()),
            static_cast<long>(std::clock()));
}
