// SPDX-License-Identifier: MIT
#pragma once

#include "core/HotKeyTick.h"
#include "platform/DesktopShortcuts.h"

#include <QObject>

#include <memory>

class KeyState;
class NoteModel;
class QTimer;

// Watches the show/hide key (Ctrl+Alt and the model's digit) and the close key (Ctrl+Alt+X)
// while the model says the keys are watched, and tells the model when one is pressed. Where the
// platform reports every key change, each change is looked at as it happens and nothing polls;
// elsewhere the keys are polled every 100 ms. In a Wayland session, where no program may watch
// the keys of others, the desktop is asked to report the two shortcuts instead; the keys are
// watched only where it does not.
class HotKeyWatcher : public QObject
{
    Q_OBJECT
public:
    // Polls from the start, on the platform's key state.
    explicit HotKeyWatcher(NoteModel &model, QObject *parent = nullptr);
    ~HotKeyWatcher() override;

    void setKeyState(std::unique_ptr<KeyState> keyState);
    // The shortcuts the desktop reports (a Wayland session's portal), or none: then only the
    // watched keys. Without this call the platform is asked at the first poll.
    void setDesktopShortcuts(std::unique_ptr<DesktopShortcuts> shortcuts);

    // One tick of the poll. The first finds out whether the platform reports key changes, and
    // asks the desktop for its shortcuts.
    void poll();
    QTimer *pollTimer() const { return m_pollTimer; }

    // The virtual-key codes of the two keys pressed with Ctrl+Alt.
    quint16 toggleKey() const;
    static constexpr quint16 closeKey = u'X';

private:
    void keyWatchingChanged(bool on);
    void lookAtKeys();
    void watchKeys();
    void bindDesktopShortcuts();
    void desktopShortcutsBound();
    void desktopShortcutsFailed();
    void desktopShortcut(DesktopShortcuts::Action action);

    NoteModel &m_model;
    QTimer *m_pollTimer;
    std::unique_ptr<KeyState> m_keyState;
    HotKeyPresses m_presses;
    bool m_listeningTried = false; // whether the platform reports key changes is found out once
    bool m_listening = false;      // it does, and the keys are watched: nothing polls
    std::unique_ptr<DesktopShortcuts> m_desktopShortcuts;
    bool m_desktopShortcutsAsked = false; // the platform was asked for them, or they were given
    // The desktop holds the show/hide and close shortcuts: the keys are not watched as well,
    // which would act twice on one press.
    bool m_desktopShortcutsBound = false;
};
