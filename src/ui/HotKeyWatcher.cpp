// SPDX-License-Identifier: MIT
#include "HotKeyWatcher.h"

#include "core/NoteModel.h"
#include "platform/KeyState.h"

#include <QTimer>

#include <utility>

// The timer polls every 100 ms from construction; whether listening or desktop shortcuts take its
// place is decided at its first tick.
HotKeyWatcher::HotKeyWatcher(NoteModel &model, QObject *parent)
    : QObject(parent), m_model(model), m_pollTimer(new QTimer(this))
{
    m_pollTimer->setObjectName(QStringLiteral("tmKiiOnOff"));
    m_pollTimer->setInterval(100);
    connect(m_pollTimer, &QTimer::timeout, this, &HotKeyWatcher::poll);
    connect(&m_model, &NoteModel::keyWatchingChanged, this, &HotKeyWatcher::keyWatchingChanged);
    connect(&m_model, &NoteModel::hotKeyDigitChanged, this, &HotKeyWatcher::bindDesktopShortcuts);
    m_keyState = createKeyState();
    m_pollTimer->start();
}

HotKeyWatcher::~HotKeyWatcher() = default;

quint16 HotKeyWatcher::toggleKey() const
{
    // The model's digit text must not be empty; its first character's code is the key code, e.g.
    // the digit 5 gives 53.
    return m_model.hotKeyDigit().at(0).unicode();
}

void HotKeyWatcher::setKeyState(std::unique_ptr<KeyState> keyState)
{
    if (m_keyState)
        m_keyState->stopListening();
    m_keyState = std::move(keyState);
    // Listening is found out again at the first poll tick after this; presses decided under the
    // old state are forgotten.
    m_listeningTried = false;
    m_listening = false;
    m_presses.forget();
}

void HotKeyWatcher::setDesktopShortcuts(std::unique_ptr<DesktopShortcuts> shortcuts)
{
    m_desktopShortcuts = std::move(shortcuts);
    // Set even when null, so the first poll tick does not ask the platform for shortcuts again.
    m_desktopShortcutsAsked = true;
    m_desktopShortcutsBound = false;
    if (!m_desktopShortcuts)
        return;
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::bound, this,
            &HotKeyWatcher::desktopShortcutsBound);
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::failed, this,
            &HotKeyWatcher::desktopShortcutsFailed);
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::activated, this,
            &HotKeyWatcher::desktopShortcut);
    // Binding starts at once; whether it held arrives later through the bound or failed signal.
    bindDesktopShortcuts();
}

void HotKeyWatcher::poll()
{
    // Found out at the first tick rather than at start-up, which it would only slow down.
    if (!m_listeningTried) {
        m_listeningTried = true;
        if (!m_desktopShortcutsAsked)
            setDesktopShortcuts(createDesktopShortcuts());
        watchKeys();
    }
    if (!m_desktopShortcutsBound)
        lookAtKeys();
}

void HotKeyWatcher::keyWatchingChanged(bool on)
{
    // Off stops both the timer and listening; on after the first tick lets watchKeys choose again;
    // on before it restarts the timer, so the first tick still comes.
    if (!on) {
        m_pollTimer->stop();
        m_keyState->stopListening();
        m_listening = false;
    } else if (m_listeningTried) {
        watchKeys();
    } else if (!m_pollTimer->isActive()) {
        m_pollTimer->start();
    }
}

void HotKeyWatcher::lookAtKeys()
{
    KeyState &keys = *m_keyState;
    // decide looks up keys through the lambda; one tick can ask for both, and then the toggle is
    // requested before the close.
    const HotKeyTick tick =
        m_presses.decide([&keys](quint16 key) { return keys.look(key); }, toggleKey(), closeKey);
    if (tick.toggle)
        m_model.requestToggle();
    if (tick.close)
        m_model.requestClose();
}

// Listens where the platform can tell of key changes, else polls; neither while the desktop
// reports the shortcuts.
void HotKeyWatcher::watchKeys()
{
    if (m_desktopShortcutsBound) {
        m_pollTimer->stop();
        m_keyState->stopListening();
        m_listening = false;
        return;
    }
    // lookAtKeys runs at each reported key change; where listening fails, polling resumes instead.
    m_listening = m_keyState->startListening([this] { lookAtKeys(); });
    if (m_listening)
        m_pollTimer->stop();
    else if (!m_pollTimer->isActive())
        m_pollTimer->start();
}

void HotKeyWatcher::bindDesktopShortcuts()
{
    // The close key goes as the one-character text X, the digit text as the model holds it.
    if (m_desktopShortcuts)
        m_desktopShortcuts->bind(m_model.hotKeyDigit(), QString(QChar(closeKey)));
}

void HotKeyWatcher::desktopShortcutsBound()
{
    m_desktopShortcutsBound = true;
    // Then watchKeys stops polling and listening while watching is on; while it is off they are
    // already stopped.
    m_presses.forget();
    if (m_model.keyWatching())
        watchKeys();
}

void HotKeyWatcher::desktopShortcutsFailed()
{
    // The keys are watched as before (the reason went to the log).
    const bool wasBound = std::exchange(m_desktopShortcutsBound, false);
    // Only a change from bound restarts watching; a failure while unbound leaves the watching as
    // it was.
    if (wasBound && m_model.keyWatching())
        watchKeys();
}

void HotKeyWatcher::desktopShortcut(DesktopShortcuts::Action action)
{
    // "キー入力監視" off: the shortcuts stay bound at the desktop, and do nothing here.
    if (!m_desktopShortcutsBound || !m_model.keyWatching())
        return;
    switch (action) {
    case DesktopShortcuts::Action::ToggleNote:
        m_model.requestToggle();
        break;
    case DesktopShortcuts::Action::CloseNote:
        m_model.requestClose();
        break;
    }
}
