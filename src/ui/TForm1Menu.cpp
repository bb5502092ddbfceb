// SPDX-License-Identifier: MIT
// The note's popup menu and the commands that act at once.
#include "TForm1.h"

#include "BringBack.h"
#include "ComponentName.h"
#include "ErrorBox.h"
#include "Forms.h"
#include "TForm2.h"
#include "TForm3.h"
#include "core/PinletError.h"
#include "noteedit/NoteEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace
{

QAction *addItem(QMenu *menu, const char *name, const QString &text)
{
    return named(menu->addAction(text), name);
}

// The submenu and the item that opens it carry the same name.
QMenu *addSubmenu(QMenu *menu, const char *name, const QString &text)
{
    auto *submenu = named(menu->addMenu(text), name);
    named(submenu->menuAction(), name);
    return submenu;
}

// What the clipboard holds, as the note's text: its text first; nothing gives the empty text;
// a picture alone cannot be taken as text.
QString clipboardText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return QString();
    if (data->hasText())
        return data->text();
    if (data->hasImage())
        throw PinletError(QCoreApplication::translate("TForm1", "無効なクラス型キャスト"));
    return QString();
}

} // namespace

void TForm1::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    pmKiiOnOff = addSubmenu(PopupMenu1, "pmKiiOnOff", tr("キー入力監視"));
    pmSubKiiOn = addItem(pmKiiOnOff, "pmSubKiiOn", tr("有り"));
    pmSubKiiOn->setCheckable(true);
    pmSubKiiOn->setChecked(true);
    pmSubKiiOff = addItem(pmKiiOnOff, "pmSubKiiOff", tr("無し"));
    pmSubKiiOff->setCheckable(true);
    pmSelectNum = addSubmenu(PopupMenu1, "pmSelectNum", tr("フォーム表示On/Off番号"));
    pmSizeForm = addItem(PopupMenu1, "pmSizeForm", tr("フォーム諸設定"));
    pmPaste = addItem(PopupMenu1, "pmPaste", tr("クリップボードから貼り付け"));
    pmSaisyouka = addItem(PopupMenu1, "pmSaisyouka", tr("最小化"));
    pmAbout = addItem(PopupMenu1, "pmAbout", QStringLiteral("About"));
    // An ordinary item of twenty hyphens, never a separator line.
    pmKugiri = addItem(PopupMenu1, "pmKugiri", QString(20, u'-'));
    pmClose = addItem(PopupMenu1, "pmClose", tr("Pinletを閉じる"));

    connect(pmSubKiiOn, &QAction::triggered, this, &TForm1::pmSubKiiOnClick);
    connect(pmSubKiiOff, &QAction::triggered, this, &TForm1::pmSubKiiOffClick);
    connect(pmSizeForm, &QAction::triggered, this, &TForm1::pmSizeFormClick);
    connect(pmPaste, &QAction::triggered, this, [this] { runHandler([this] { pmPasteClick(); }); });
    connect(pmSaisyouka, &QAction::triggered, this, &TForm1::pmSaisyoukaClick);
    connect(pmAbout, &QAction::triggered, this, &TForm1::pmAboutClick);
    connect(pmClose, &QAction::triggered, this, &TForm1::pmCloseClick);

    // The menu takes the place of the line edit's own context menu.
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Edit1->mapToGlobal(pos)); });
}

void TForm1::pmSizeFormClick()
{
    showToolWindow(Form2);
}

void TForm1::pmPasteClick()
{
    Edit1->pasteNoteText(clipboardText());
}

void TForm1::pmSaisyoukaClick()
{
    minimise(this);
}

void TForm1::pmAboutClick()
{
    if (!Form3)
        m_aboutWindow = std::make_unique<TForm3>();
    showToolWindow(Form3);
}

void TForm1::pmCloseClick()
{
    close();
}
