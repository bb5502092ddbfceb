// The note's settings file: read at the first show, written at every close and, in between, at
// most two seconds after the first unsaved change of what it keeps. The file is shared with
// whoever else edits it: a save writes only what the note changed, and an idle note takes what
// changed on disk.
#include "TForm1.h"

#include "ErrorBox.h"
#include "Forms.h"
#include "TForm2.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/PinletError.h"
#include "core/SettingsMerge.h"
#include "core/SettingsStore.h"
#include "noteedit/NoteEdit.h"
#include "platform/PlatformChoice.h"
#include "platform/SettingsLocation.h"
#include "ui/widgets/TrackBar.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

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
        return QStringLiteral("メモが長すぎます（64 MiB を超えるファイルは読み込めません）");
    case SaveError::NotARegularFile:
        return QStringLiteral("通常のファイルではありません");
    case SaveError::CannotCreate:
        return QStringLiteral("ファイルを作れません（%1）").arg(saved.errorString);
    case SaveError::WriteFailed:
        return QStringLiteral("書き込みに失敗しました。元のファイルはそのままです（%1）")
            .arg(saved.errorString);
    case SaveError::CommitFailed:
        return QStringLiteral("置き換えに失敗しました。元のファイルはそのままです（%1）")
            .arg(saved.errorString);
    case SaveError::NotPutBack:
        return QStringLiteral("書き込みに失敗し、元の内容を戻せませんでした（%1）")
            .arg(saved.errorString);
    }
    return QString();
}

// Pinlet's folder in the user's configuration folder is made at the first save that writes.
SettingsFolderMaker settingsFolderMaker()
{
    return [](const QString &path, QString *error) { return makeSettingsFolder(path, error); };
}

QString storeErrorText(const SettingsStored &stored)
{
    switch (stored.error) {
    case SettingsStored::Error::None:
        break;
    case SettingsStored::Error::Unreadable:
        return QStringLiteral("読み込めないファイルには上書きしません（%1）")
            .arg(stored.errorString);
    case SettingsStored::Error::Folder:
        return QStringLiteral("フォルダ %1 を作れません").arg(stored.errorString);
    case SettingsStored::Error::ConflictCopy:
        return QStringLiteral("もう一方のメモの控えを作れません（%1）").arg(stored.errorString);
    case SettingsStored::Error::Save:
        return saveErrorText(stored.saved);
    }
    return QString();
}

} // namespace

// What tells one version of the file from another without reading it.
QString TForm1::fileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

void TForm1::setSettingsPath(const QString &path, const QString &shownAs)
{
    m_settingsPath = path;
    m_settingsShownAs = shownAs.isEmpty() ? path : shownAs;
}

QString TForm1::shownSettingsPath() const
{
    return QDir::toNativeSeparators(m_settingsShownAs);
}

void TForm1::iniYomu()
{
    const QString stamp = fileStamp(IniFile::linkTarget(m_settingsPath));
    const std::optional<IniDocument> document = IniFile::load(m_settingsPath);
    if (document)
        m_fileSeen = stamp;
    m_settingsUnread = !document;
    m_settingsRead = true;
    const NoteSettings stored = NoteSettingsFile::read(document.value_or(IniDocument()));
    if (document)
        m_fileHeld = stored;
    m_storedPlace = QPoint(stored.left, stored.top);
    move(x(), stored.top);
    move(stored.left, y());
    // A width outside the slider's range would leave the note unmapped (0 or less) or place it
    // wrongly (32768 or more); the slider's own rule brings it into range.
    resize(int(Form2->TrackBar1->range().normalise(stored.width)), height());
    Edit1->resize(width(), Edit1->height());
    Edit1->setNoteText(stored.text);
    note.colorF = stored.colorF;
    note.colorM = stored.colorM;
    note.fontHeight = stored.height;
    ensureOnScreen();
    watchSettingsFile();
    // The note goes on with the defaults; the file keeps what it holds (see saveSettings).
    if (m_settingsUnread)
        showErrorBox(QStringLiteral("%1 を読み込めません").arg(shownSettingsPath()));
}

void TForm1::takeSettings(const NoteSettings &settings, SettingsKeys keys)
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
        Form2->TrackBar1->setValue(Form2->TrackBar1->range().normalise(settings.width));
    if (keys.testFlag(SettingsKey::Text))
        Edit1->setNoteText(settings.text);
    if (keys.testFlag(SettingsKey::ColorF)) {
        note.colorF = settings.colorF;
        applyColorF();
    }
    if (keys.testFlag(SettingsKey::ColorM)) {
        note.colorM = settings.colorM;
        applyColorM();
    }
    if (keys.testFlag(SettingsKey::Height))
        Form2->mojTakaHenko(settings.height); // clamps it, as the first show does
    if (keys & (SettingsKey::Top | SettingsKey::Left | SettingsKey::Width))
        ensureOnScreen();
}

NoteSettings TForm1::currentSettings() const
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
    current.text = Edit1->text();
    current.width = width();
    current.colorF = note.colorF;
    current.colorM = note.colorM;
    current.height = note.fontHeight;
    return current;
}

bool TForm1::saveSettings(const NoteSettings &mine, QString *error)
{
    // Closed before the first show read the file: the note holds nothing of the user's yet, and
    // writing its defaults would overwrite the stored memo.
    if (!m_settingsRead || !m_savedSettings)
        return true;
    finishBackgroundSave(); // one save of the file at a time
    const SettingsStored stored = storeSettings(
        m_settingsPath, SettingsBase{m_fileHeld, *m_savedSettings}, mine, settingsFolderMaker());
    if (!stored && error)
        *error = storeErrorText(stored);
    finishSave(stored, mine);
    return bool(stored);
}

void TForm1::finishSave(const SettingsStored &stored, const NoteSettings &mine)
{
    if (!stored)
        return;
    if (stored.fileHeld) {
        m_fileHeld = stored.fileHeld;
        m_settingsUnread = false;
    }
    if (stored.written) {
        m_fileSeen = fileStamp(IniFile::linkTarget(m_settingsPath));
        watchSettingsFile(); // the file, and its folder, may have been made just now
    }
    // What the file holds for the keys the note did not change, the note shows too; unless the
    // user changed them while the save ran off the event loop.
    const SettingsKeys taken =
        stored.merge.taken & ~NoteSettingsFile::differences(currentSettings(), mine);
    takeSettings(stored.merge.result, taken);
    m_savedSettings = NoteSettingsFile::withKeys(mine, currentSettings(), taken);
    if (stored.written)
        emit settingsSaved();
}

void TForm1::saveInBackground(const NoteSettings &mine)
{
    if (m_saveThread)
        return; // the running save ends by looking for what changed since
    auto stored = std::make_shared<SettingsStored>();
    const QString path = m_settingsPath;
    const SettingsBase base{m_fileHeld, *m_savedSettings};
    m_saveThread.reset(
        QThread::create([stored, path, base, mine, makeFolder = settingsFolderMaker()] {
            *stored = storeSettings(path, base, mine, makeFolder);
        }));
    m_backgroundStored = stored;
    m_backgroundMine = mine;
    const quint64 run = ++m_saveRuns;
    connect(m_saveThread.get(), &QThread::finished, this, [this, run] {
        if (!m_saveThread || m_saveRuns != run)
            return; // already finished by a save that waited for it
        finishBackgroundSave();
        // The autosave came due while this one ran, and found it running: it is made now.
        if (m_savedSettings && currentSettings() != *m_savedSettings &&
            !m_autosaveTimer->isActive())
            saveInBackground(currentSettings());
    });
    m_saveThread->start();
}

void TForm1::finishBackgroundSave()
{
    if (!m_saveThread)
        return;
    m_saveThread.reset(); // waits for it
    const std::shared_ptr<SettingsStored> stored = std::move(m_backgroundStored);
    // A failing autosave says nothing: the close still reports it and keeps the note open.
    finishSave(*stored, m_backgroundMine);
}

void TForm1::ThreadJoiner::operator()(QThread *thread) const
{
    thread->wait();
    delete thread;
}

void TForm1::iniKaku()
{
    QString error;
    if (!saveSettings(currentSettings(), &error)) {
        throw PinletError(
            QStringLiteral("%1 に書き込めません\n%2").arg(shownSettingsPath(), error));
    }
}

void TForm1::noteMayHaveChanged()
{
    // Nothing is written before the first show has read the file and ended.
    if (!m_savedSettings)
        return;
    // Counted from the first unsaved change, not the last: steady typing is saved every two
    // seconds too, and a crash loses at most those two seconds.
    if (!m_autosaveTimer->isActive())
        m_autosaveTimer->start();
}

void TForm1::saveIfChanged()
{
    const NoteSettings current = currentSettings();
    if (m_savedSettings == current)
        return;
    // The autosave reads and writes the file off the event loop, so that a large file never
    // freezes the note; a session's save and the last one before quitting are done on return.
    if (sender() == m_autosaveTimer) {
        saveInBackground(current);
        return;
    }
    // A failing save says nothing here: the close still reports it and keeps the note open.
    saveSettings(current);
}

void TForm1::watchSettingsFile()
{
    if (!m_settingsWatcher) {
        m_settingsWatcher = new QFileSystemWatcher(this);
        m_settingsChangedTimer = new QTimer(this);
        m_settingsChangedTimer->setSingleShot(true);
        m_settingsChangedTimer->setInterval(200);
        connect(m_settingsChangedTimer, &QTimer::timeout, this, &TForm1::settingsFileChanged);
        const auto changed = [this] { m_settingsChangedTimer->start(); };
        connect(m_settingsWatcher, &QFileSystemWatcher::fileChanged, this, changed);
        connect(m_settingsWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
    }
    // Editors and sync tools replace the file by renaming another over it, which ends the watch
    // on the file: the folder's watch sees that, and the file is watched again here.
    // Behind a link, the real file and its folder; never a device's folder such as /dev.
    const QString target = IniFile::linkTarget(m_settingsPath);
    QStringList paths{QFileInfo(m_settingsPath).absolutePath()};
    if (QFileInfo(target).isFile())
        paths << target << QFileInfo(target).absolutePath();
    paths.removeDuplicates();
    const QStringList watched = m_settingsWatcher->files() + m_settingsWatcher->directories();
    for (const QString &path : paths) {
        if (!watched.contains(path))
            m_settingsWatcher->addPath(path);
    }
}

void TForm1::settingsFileChanged()
{
    watchSettingsFile();
    // The note's own save is under way: looked at again once it is done.
    if (m_saveThread) {
        m_settingsChangedTimer->start();
        return;
    }
    // With something unsaved, the next save merges the two sides; during a close, the close does.
    if (!m_savedSettings || m_closeInProgress || currentSettings() != *m_savedSettings)
        return;
    // The file as the note last read or wrote it (the folder changed, not the file): a large file
    // is not read again for nothing.
    const QString stamp = fileStamp(IniFile::linkTarget(m_settingsPath));
    if (m_fileSeen == stamp)
        return;
    const IniFile::Loaded loaded = IniFile::read(m_settingsPath);
    // A file that is gone, empty (an editor between truncating and writing) or unreadable for
    // the moment changes nothing.
    if (!loaded.document || loaded.document->isEmpty())
        return;
    m_fileSeen = stamp;
    const NoteSettings disk = NoteSettingsFile::read(*loaded.document);
    if (m_fileHeld == disk)
        return; // the note's own save, or nothing that the note keeps
    takeSettings(disk, NoteSettingsFile::differences(disk, currentSettings()));
    m_fileHeld = disk;
    m_settingsUnread = false;
    m_savedSettings = currentSettings();
}
