// SPDX-License-Identifier: MIT
// The menu that sets the show/hide and close keys, and what the show/hide key does. The keys
// themselves are watched by the HotKeyWatcher, which tells the model when one is pressed.
#include "NoteWindow.h"

#include "BringBack.h"
#include "core/HintText.h"
#include "core/NoteModel.h"
#include "noteedit/NoteEdit.h"

#include <QMenu>

void NoteWindow::toggleNote()
{
    if (isVisible() && !isMinimised(this))
        hide();
    else
        showNote();
}

void NoteWindow::showNote()
{
    bringBack(this);
}

void NoteWindow::obey(NoteCommand command)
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

void NoteWindow::switchKeyWatchingOn()
{
    chooseKeyWatching(true);
}

void NoteWindow::switchKeyWatchingOff()
{
    chooseKeyWatching(false);
}

// A click on a checked item unchecks it: the items are checked again from the model, whether it
// changed or not.
void NoteWindow::chooseKeyWatching(bool on)
{
    m_model.setKeyWatching(on);
    showKeyWatching();
}

void NoteWindow::showKeyWatching()
{
    keyWatchingOnItem->setChecked(m_model.keyWatching());
    keyWatchingOffItem->setChecked(!m_model.keyWatching());
}

void NoteWindow::fillDigitMenu()
{
    for (int i = 0; i < 5; ++i) {
        auto *item = new QAction(QString::number(i + 1), this);
        item->setObjectName(QStringLiteral("sub%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { chooseHotKeyDigit(item); });
        hotKeyDigitMenu->addAction(item);
    }
}

void NoteWindow::chooseHotKeyDigit(QAction *item)
{
    m_model.setHotKeyDigit(item->text());
    showHotKeyDigit();
}

void NoteWindow::showHotKeyDigit()
{
    for (QAction *item : hotKeyDigitMenu->actions())
        item->setChecked(item->text() == m_model.hotKeyDigit());
    noteEdit->setToolTip(noteHint(m_model.hotKeyDigit()));
}
