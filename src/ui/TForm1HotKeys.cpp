// The show/hide and close keys, polled every 100 ms, and the menu that sets them.
#include "TForm1.h"

#include "Forms.h"
#include "core/HintText.h"
#include "core/HotKeyTick.h"
#include "noteedit/NoteEdit.h"
#include "platform/KeyState.h"

#include <QMenu>
#include <QTimer>

void TForm1::setKeyState(std::unique_ptr<KeyState> keyState)
{
    m_keyState = std::move(keyState);
}

void TForm1::tmKiiOnOffTimer()
{
    KeyState &keys = *m_keyState;
    const HotKeyTick tick = decideHotKeyTick([&keys](quint16 key) { return keys.isDown(key); },
                                             note.keyCodes[0], note.keyCodes[4]);
    if (tick.toggle) {
        if (isVisible()) {
            hide();
        } else {
            show();
            raise();
            activateWindow();
        }
    }
    if (tick.close)
        close();
}

void TForm1::pmSubKiiOnClick()
{
    pmSubKiiOn->setChecked(true);
    pmSubKiiOff->setChecked(false);
    if (!tmKiiOnOff->isActive())
        tmKiiOnOff->start();
}

void TForm1::pmSubKiiOffClick()
{
    pmSubKiiOn->setChecked(false);
    pmSubKiiOff->setChecked(true);
    tmKiiOnOff->stop();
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
    note.toggleNum = item->text();
    note.keyStrs[0] = note.toggleNum;
    note.keyCodes[0] = note.keyStrs[0].at(0).unicode();
    hintHenkoHyoj(note.toggleNum);
}

void TForm1::hintHenkoHyoj(const QString &num)
{
    Edit1->setToolTip(noteHint(num));
}
