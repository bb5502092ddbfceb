// SPDX-License-Identifier: MIT
// The show/hide and close keys, and the menu that sets them. Where the platform reports every key
// change, each change is looked at as it happens and nothing polls; elsewhere the keys are polled
// every 100 ms. In a Wayland session, where no program may watch the keys of others, the desktop
// is asked to report the two shortcuts instead; the keys are watched only where it does not.
#include "TForm1.h"

#include "BringBack.h"
#include "Forms.h"
#include "core/HintText.h"
#include "noteedit/NoteEdit.h"
#include "platform/KeyState.h"

#include <QMenu>
#include <QTimer>

#include <utility>

void TForm1::setKeyState(std::unique_ptr<KeyState> keyState)
{
    if (m_keyState)
        m_keyState->stopListening();
    m_keyState = std::move(keyState);
    m_listeningTried = false;
    m_listening = false;
    m_hotKeyPresses.forget();
}

void TForm1::setDesktopShortcuts(std::unique_ptr<DesktopShortcuts> shortcuts)
{
    m_desktopShortcuts = std::move(shortcuts);
    m_desktopShortcutsAsked = true;
    m_desktopShortcutsBound = false;
    if (!m_desktopShortcuts)
        return;
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::bound, this,
            &TForm1::desktopShortcutsBound);
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::failed, this,
            &TForm1::desktopShortcutsFailed);
    connect(m_desktopShortcuts.get(), &DesktopShortcuts::activated, this, &TForm1::desktopShortcut);
    bindDesktopShortcuts();
}

void TForm1::tmKiiOnOffTimer()
{
    // The first tick finds out whether the platform reports key changes, and asks the desktop
    // for its shortcuts, rather than at start-up, which it would only slow down.
    if (!m_listeningTried) {
        m_listeningTried = true;
        if (!m_desktopShortcutsAsked)
            setDesktopShortcuts(createDesktopShortcuts());
        watchHotKeys();
    }
    if (!m_desktopShortcutsBound)
        lookAtHotKeys();
}

void TForm1::lookAtHotKeys()
{
    KeyState &keys = *m_keyState;
    const HotKeyTick tick = m_hotKeyPresses.decide([&keys](quint16 key) { return keys.look(key); },
                                                   note.keyCodes[0], note.keyCodes[4]);
    if (tick.toggle)
        toggleNote();
    if (tick.close)
        close();
}

// Listens where the platform can tell of key changes, else polls; neither while the desktop
// reports the shortcuts.
void TForm1::watchHotKeys()
{
    if (m_desktopShortcutsBound) {
        tmKiiOnOff->stop();
        m_keyState->stopListening();
        m_listening = false;
        return;
    }
    m_listening = m_keyState->startListening([this] { lookAtHotKeys(); });
    if (m_listening)
        tmKiiOnOff->stop();
    else if (!tmKiiOnOff->isActive())
        tmKiiOnOff->start();
}

void TForm1::bindDesktopShortcuts()
{
    if (m_desktopShortcuts)
        m_desktopShortcuts->bind(note.keyStrs[0], note.keyStrs[4]);
}

void TForm1::desktopShortcutsBound()
{
    m_desktopShortcutsBound = true;
    m_hotKeyPresses.forget();
    if (pmSubKiiOn->isChecked())
        watchHotKeys();
}

void TForm1::desktopShortcutsFailed()
{
    // The keys are watched as before (the reason went to the log).
    const bool wasBound = std::exchange(m_desktopShortcutsBound, false);
    if (wasBound && pmSubKiiOn->isChecked())
        watchHotKeys();
}

void TForm1::desktopShortcut(DesktopShortcuts::Action action)
{
    // "キー入力監視" off: the shortcuts stay bound at the desktop, and do nothing here.
    if (!m_desktopShortcutsBound || !pmSubKiiOn->isChecked())
        return;
    switch (action) {
    case DesktopShortcuts::Action::ToggleNote:
        toggleNote();
        break;
    case DesktopShortcuts::Action::CloseNote:
        close();
        break;
    }
}

void TForm1::toggleNote()
{
    if (isVisible() && !isMinimised(this))
        hide();
    else
        showNote();
}

void TForm1::showNote()
{
    bringBack(this);
}

void TForm1::obey(NoteCommand command)
{
    switch (command) {
    case NoteCommand::Show:
        showNote();
        break;
    case NoteCommand::Hide:
        hide();
        break;
    case NoteCommand::Toggle:
        toggleNote();
        break;
    case NoteCommand::Close:
        close();
        break;
    }
}

void TForm1::pmSubKiiOnClick()
{
    pmSubKiiOn->setChecked(true);
    pmSubKiiOff->setChecked(false);
    if (m_listeningTried)
        watchHotKeys();
    else if (!tmKiiOnOff->isActive())
        tmKiiOnOff->start();
}

void TForm1::pmSubKiiOffClick()
{
    pmSubKiiOn->setChecked(false);
    pmSubKiiOff->setChecked(true);
    tmKiiOnOff->stop();
    m_keyState->stopListening();
    m_listening = false;
}

void TForm1::pmNumSetting()
{
    for (int i = 0; i < 5; ++i) {
        auto *item = new QAction(QString::number(i + 1), this);
        item->setObjectName(QStringLiteral("sub%1").arg(i));
        item->setCheckable(true);
        item->setChecked(i == 0);
        connect(item, &QAction::triggered, this, [this, item] { DynamicMenuItemClick(item); });
        pmSelectNum->addAction(item);
    }
}

void TForm1::DynamicMenuItemClick(QAction *item)
{
    for (QAction *child : pmSelectNum->actions())
        child->setChecked(false);
    item->setChecked(true);
    const bool changed = note.toggleNum != item->text();
    note.toggleNum = item->text();
    note.keyStrs[0] = note.toggleNum;
    note.keyCodes[0] = note.keyStrs[0].at(0).unicode();
    hintHenkoHyoj(note.toggleNum);
    if (changed)
        bindDesktopShortcuts();
}

void TForm1::hintHenkoHyoj(const QString &num)
{
    Edit1->setToolTip(noteHint(num));
}
