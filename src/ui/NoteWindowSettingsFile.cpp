// SPDX-License-Identifier: MIT
// The note's side of its settings file: what it shows from the file and what it hands the keeper
// (core/SettingsKeeper.h), which reads, merges, writes and watches the file.
#include "NoteWindow.h"

#include "ErrorBox.h"
#include "core/IniFile.h"
#include "core/NoteModel.h"
#include "core/NoteSettings.h"
#include "core/RescueFiles.h"
#include "core/SettingsKeeper.h"
#include "core/SettingsStore.h"
#include "noteedit/NoteEdit.h"
#include "platform/PlatformChoice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRescue, "pinlet.rescue")

namespace
{

// What a failed save tells the user, after the path.
QString saveErrorText(const IniFile::Saved &saved)
{
    using IniFile::SaveError;
    switch (saved.error) {
    case SaveError::None:
        break;
    case SaveError::TooLarge:
        return QCoreApplication::translate(
                   "NoteWindow", "メモが長すぎます（%1 を超えるファイルは読み込めません）")
            .arg(IniFile::maxSizeText());
    case SaveError::NotARegularFile:
        return QCoreApplication::translate("NoteWindow", "通常のファイルではありません");
    case SaveError::CannotCreate:
        return QCoreApplication::translate("NoteWindow", "ファイルを作れません（%1）")
            .arg(saved.errorString);
    case SaveError::WriteFailed:
        return QCoreApplication::translate(
                   "NoteWindow", "書き込みに失敗しました。元のファイルはそのままです（%1）")
            .arg(saved.errorString);
    case SaveError::CommitFailed:
        return QCoreApplication::translate(
                   "NoteWindow", "置き換えに失敗しました。元のファイルはそのままです（%1）")
            .arg(saved.errorString);
    case SaveError::NotPutBack:
        return QCoreApplication::translate("NoteWindow",
                                           "書き込みに失敗し、元の内容を戻せませんでした（%1）")
            .arg(saved.errorString);
    }
    return QString();
}

QString storeErrorText(const SettingsStored &stored)
{
    switch (stored.error) {
    case SettingsStored::Error::None:
        break;
    case SettingsStored::Error::Unreadable:
        return QCoreApplication::translate("NoteWindow",
                                           "読み込めないファイルには上書きしません（%1）")
            .arg(stored.errorString);
    case SettingsStored::Error::Folder:
        return QCoreApplication::translate("NoteWindow", "フォルダ %1 を作れません")
            .arg(stored.errorString);
    case SettingsStored::Error::FolderGone:
        return QCoreApplication::translate("NoteWindow", "フォルダが削除されました");
    case SettingsStored::Error::ConflictCopy:
        return QCoreApplication::translate("NoteWindow", "もう一方のメモの控えを作れません（%1）")
            .arg(stored.errorString);
    case SettingsStored::Error::Save:
        return saveErrorText(stored.saved);
    }
    return QString();
}

} // namespace

void NoteWindow::setSettingsPath(const QString &path, const QString &shownAs)
{
    m_keeper->setPath(path, shownAs);
}

QString NoteWindow::settingsPath() const
{
    return m_keeper->path();
}

QString NoteWindow::shownSettingsPath() const
{
    return m_keeper->shownPath();
}

void NoteWindow::readSettingsFile()
{
    const SettingsKeeper::Opened opened = m_keeper->open();
    const NoteSettings &stored = opened.settings;
    m_storedPlace = QPoint(stored.left, stored.top);
    move(x(), stored.top);
    move(stored.left, y());
    // A width outside the slider's range would leave the note unmapped (0 or less) or place it
    // wrongly (32768 or more); the model's rule brings it into range. The note takes it even where
    // the model held that width already.
    m_model.setWidth(stored.width);
    showWidth(m_model.width());
    noteEdit->setNoteText(stored.text);
    m_model.holdLook(stored.colorF, stored.colorM, stored.height);
    ensureOnScreen();
    // The note goes on with the defaults; the file keeps what it holds (see SettingsStore.h).
    if (!opened.read)
        showErrorBox(tr("%1 を読み込めません").arg(shownSettingsPath()));
}

void NoteWindow::takeSettings(const NoteSettings &settings, SettingsKeys keys)
{
    if (keys & (SettingsKey::Top | SettingsKey::Left)) {
        const QPoint place(keys.testFlag(SettingsKey::Left) ? settings.left
                                                            : currentSettings().left,
                           keys.testFlag(SettingsKey::Top) ? settings.top : currentSettings().top);
        m_storedPlace = place; // where the platform does not say where the window is
        m_keptPlace.reset();
        move(place);
    }
    if (keys.testFlag(SettingsKey::Width))
        m_model.setWidth(settings.width);
    if (keys.testFlag(SettingsKey::Text))
        noteEdit->setNoteText(settings.text);
    if (keys.testFlag(SettingsKey::ColorF))
        m_model.setBackgroundColor(settings.colorF);
    if (keys.testFlag(SettingsKey::ColorM))
        m_model.setTextColor(settings.colorM);
    if (keys.testFlag(SettingsKey::Height))
        m_model.setTextSize(settings.height); // clamps it, as the first show does
    if (keys & (SettingsKey::Top | SettingsKey::Left | SettingsKey::Width))
        ensureOnScreen();
}

NoteSettings NoteWindow::currentSettings() const
{
    NoteSettings current;
    current.top = y();
    current.left = x();
    // Where the platform does not say where the window is (Wayland), what x() and y() hold is
    // only what the program asked for: the place the file holds is kept.
    if (!windowPlacesKnown()) {
        current.top = m_storedPlace.y();
        current.left = m_storedPlace.x();
    } else if (m_keptPlace && m_keptPlace->shownAt == pos()) {
        // Where the note was put only because no display showed its place, the place stays the
        // user's.
        current.left = m_keptPlace->users.x();
        current.top = m_keptPlace->users.y();
    }
    current.text = noteEdit->text();
    current.width = width();
    current.colorF = m_model.backgroundColor();
    current.colorM = m_model.textColor();
    current.height = m_model.textSize();
    return current;
}

QString NoteWindow::writeSettingsFile()
{
    const SettingsStored stored = m_keeper->saveNow();
    if (!stored)
        return tr("%1 に書き込めません\n%2").arg(shownSettingsPath(), storeErrorText(stored));
    return {};
}

QString NoteWindow::saveForClose()
{
    const QString failure = writeSettingsFile();
    if (failure.isEmpty() || !m_rescueFiles)
        return failure;
    // A close that fails may be the system's (SIGTERM at a shutdown, which ends the program
    // for good a few seconds later while the box waits): what the note holds goes to the rescue
    // file before the box shows.
    const RescueFiles::Kept kept =
        m_rescueFiles->keep(settingsPath(), currentSettings(), QDateTime::currentDateTime());
    if (!kept) {
        qCWarning(lcRescue, "nor can the note be kept in a rescue file in %s: %s",
                  qPrintable(QDir::toNativeSeparators(m_rescueFiles->folder())),
                  qPrintable(kept.errorString));
        return failure;
    }
    qCInfo(lcRescue, "the note is kept in %s", qPrintable(QDir::toNativeSeparators(kept.path)));
    return failure + u'\n' +
           tr("メモと設定を %1 に控えました").arg(QDir::toNativeSeparators(kept.path));
}

void NoteWindow::noteMayHaveChanged()
{
    m_keeper->noteMayHaveChanged();
}

void NoteWindow::saveIfChanged()
{
    // A failing save says nothing here: the close still reports it and keeps the note open.
    m_keeper->saveChangesNow();
}

void NoteWindow::saveBeforeTheEnd()
{
    m_keeper->saveChangesNow(SettingsKeeper::Take::Nothing);
}
