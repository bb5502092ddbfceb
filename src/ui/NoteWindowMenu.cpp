// SPDX-License-Identifier: MIT
// The note's popup menu and the commands that act at once.
#include "NoteWindow.h"

#include "AboutWindow.h"
#include "BringBack.h"
#include "ComponentName.h"
#include "ErrorBox.h"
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
        throw PinletError(QCoreApplication::translate("NoteWindow", "無効なクラス型キャスト"));
    return QString();
}

} // namespace

void NoteWindow::createPopupMenu()
{
    popupMenu = new QMenu(this);
    popupMenu->setObjectName(QStringLiteral("PopupMenu1"));

    keyWatchingMenu = addSubmenu(popupMenu, "pmKiiOnOff", tr("キー入力監視"));
    keyWatchingOnItem = addItem(keyWatchingMenu, "pmSubKiiOn", tr("有り"));
    keyWatchingOnItem->setCheckable(true);
    keyWatchingOnItem->setChecked(true);
    keyWatchingOffItem = addItem(keyWatchingMenu, "pmSubKiiOff", tr("無し"));
    keyWatchingOffItem->setCheckable(true);
    hotKeyDigitMenu = addSubmenu(popupMenu, "pmSelectNum", tr("フォーム表示On/Off番号"));
    settingsItem = addItem(popupMenu, "pmSizeForm", tr("フォーム諸設定"));
    pasteItem = addItem(popupMenu, "pmPaste", tr("クリップボードから貼り付け"));
    minimiseItem = addItem(popupMenu, "pmSaisyouka", tr("最小化"));
    aboutItem = addItem(popupMenu, "pmAbout", QStringLiteral("About"));
    // An ordinary item of twenty hyphens, never a separator line.
    hyphensItem = addItem(popupMenu, "pmKugiri", QString(20, u'-'));
    closeItem = addItem(popupMenu, "pmClose", tr("Pinletを閉じる"));

    connect(keyWatchingOnItem, &QAction::triggered, this, &NoteWindow::switchKeyWatchingOn);
    connect(keyWatchingOffItem, &QAction::triggered, this, &NoteWindow::switchKeyWatchingOff);
    connect(settingsItem, &QAction::triggered, this, &NoteWindow::openSettingsWindow);
    connect(pasteItem, &QAction::triggered, this,
            [this] { runHandler([this] { pasteClipboard(); }); });
    connect(minimiseItem, &QAction::triggered, this, &NoteWindow::minimiseNote);
    connect(aboutItem, &QAction::triggered, this, &NoteWindow::openAboutWindow);
    connect(closeItem, &QAction::triggered, this, [this] { close(); });

    // The menu takes the place of the line edit's own context menu.
    noteEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(noteEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupMenu->popup(noteEdit->mapToGlobal(pos)); });
}

void NoteWindow::openSettingsWindow()
{
    emit settingsWindowAsked();
}

void NoteWindow::pasteClipboard()
{
    noteEdit->pasteNoteText(clipboardText());
}

void NoteWindow::minimiseNote()
{
    minimise(this);
}

void NoteWindow::openAboutWindow()
{
    if (!m_aboutWindow)
        m_aboutWindow = std::make_unique<AboutWindow>();
    // Taken from the note each time: it is the file the note reads and writes.
    m_aboutWindow->setSettingsFile(shownSettingsPath());
    m_aboutWindow->bringUp();
}
