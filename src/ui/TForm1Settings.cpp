// The note's settings file: read at the first show, written at every close and, in between, two
// seconds after the last change of what it keeps. The file is shared with whoever else edits it:
// a save writes only what the note changed, and an idle note takes what changed on disk.
#include "TForm1.h"

#include "ErrorBox.h"
#include "Forms.h"
#include "TForm2.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/PinletError.h"
#include "core/ScreenFit.h"
#include "core/SettingsMerge.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/TrackBar.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace
{

// Pulls the note back onto the desktop when the place read from the file is off to the right
// or below, or where no display shows it.
void ensureOnScreen(QWidget &form)
{
    QList<QRect> workAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        workAreas.append(screen->availableGeometry());
    QRect note(form.x(), form.y(), form.width(), form.height());
    note.moveTopLeft(keepOnScreen(note, workAreas));
    // What that check leaves where no display shows it comes back onto the first display.
    note.moveTopLeft(bringIntoView(note, workAreas));
    if (note.topLeft() != form.pos())
        form.move(note.topLeft());
}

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

// Where the file as it stood goes before the note's memo replaces someone else's: beside it,
// under a name that says what it is.
QString conflictCopyPath(const QString &file)
{
    const QFileInfo info(file);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path;
    for (int n = 1;; ++n) {
        const QString tag = n == 1 ? stamp : stamp + QStringLiteral(" %1").arg(n);
        path = info.dir().filePath(
            QStringLiteral("%1 (conflict %2).%3").arg(info.completeBaseName(), tag, info.suffix()));
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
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
    const std::optional<IniDocument> document = IniFile::load(m_settingsPath);
    m_settingsUnread = !document;
    m_settingsRead = true;
    const NoteSettings stored = NoteSettingsFile::read(document.value_or(IniDocument()));
    if (document)
        m_fileHeld = stored;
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
    ensureOnScreen(*this);
    watchSettingsFile();
    // The note goes on with the defaults; the file keeps what it holds (see saveSettings).
    if (m_settingsUnread)
        showErrorBox(QStringLiteral("%1 を読み込めません").arg(shownSettingsPath()));
}

void TForm1::takeSettings(const NoteSettings &settings, SettingsKeys keys)
{
    if (keys & (SettingsKey::Top | SettingsKey::Left)) {
        move(keys.testFlag(SettingsKey::Left) ? settings.left : x(),
             keys.testFlag(SettingsKey::Top) ? settings.top : y());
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
        ensureOnScreen(*this);
}

NoteSettings TForm1::currentSettings() const
{
    NoteSettings current;
    current.top = y();
    current.left = x();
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
    const SettingsBase base{m_fileHeld, *m_savedSettings};
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    IniFile::Loaded loaded = IniFile::read(m_settingsPath);
    if (!loaded.document) {
        // Nothing the user changed: nothing to write, wherever the file lies.
        if (mine == base.note)
            return true;
        // A file that cannot be read is never written over: what it holds would be lost.
        return fail(
            QStringLiteral("読み込めないファイルには上書きしません（%1）").arg(loaded.errorString));
    }
    IniDocument &document = *loaded.document;
    const NoteSettings disk = NoteSettingsFile::read(document);
    SettingsMerge merge;
    if (document.isEmpty()) {
        // No file, or an empty one: nobody else's values to keep.
        merge.written = NoteSettingsFile::allKeys;
        merge.result = mine;
    } else {
        merge = mergeSettings(base, mine, disk);
    }

    const SettingsKeys changed = NoteSettingsFile::write(document, mine, merge.written);
    if (changed) {
        // Both sides changed the memo: the file as it stands is kept beside it first.
        const QString target = IniFile::linkTarget(m_settingsPath);
        if (merge.textConflict && !document.isEmpty()) {
            const QString copy = conflictCopyPath(target);
            QFile file(target);
            if (!file.copy(copy)) {
                qCWarning(lcSettings)
                    << "cannot keep the other memo in" << copy << ":" << file.errorString();
                return fail(QStringLiteral("もう一方のメモの控えを作れません（%1）")
                                .arg(file.errorString()));
            }
            qCInfo(lcSettings) << "both sides changed the memo; the file's one is kept in" << copy;
        }
        const IniFile::Saved saved = IniFile::save(m_settingsPath, document);
        if (!saved)
            return fail(saveErrorText(saved));
    }
    m_fileHeld = NoteSettingsFile::read(document);
    m_settingsUnread = false;
    if (changed)
        m_ownWrite = fileStamp(IniFile::linkTarget(m_settingsPath));
    // What the file holds for the keys the note did not change, the note shows too.
    takeSettings(merge.result, merge.taken);
    m_savedSettings = currentSettings();
    if (changed)
        emit settingsSaved();
    return true;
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
    m_autosaveTimer->start(); // restarts the quiet period
}

void TForm1::saveIfChanged()
{
    const NoteSettings current = currentSettings();
    if (m_savedSettings == current)
        return;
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
    const QString target = IniFile::linkTarget(m_settingsPath);
    QStringList paths{QFileInfo(m_settingsPath).absolutePath(), QFileInfo(target).absolutePath()};
    if (QFileInfo::exists(target))
        paths.append(target);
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
    // With something unsaved, the next save merges the two sides; during a close, the close does.
    if (!m_savedSettings || m_closeInProgress || currentSettings() != *m_savedSettings)
        return;
    // The note's own save: a large file is not read again for nothing.
    if (m_ownWrite && fileStamp(IniFile::linkTarget(m_settingsPath)) == m_ownWrite)
        return;
    const IniFile::Loaded loaded = IniFile::read(m_settingsPath);
    // A file that is gone, empty (an editor between truncating and writing) or unreadable for
    // the moment changes nothing.
    if (!loaded.document || loaded.document->isEmpty())
        return;
    const NoteSettings disk = NoteSettingsFile::read(*loaded.document);
    if (m_fileHeld == disk)
        return; // the note's own save, or nothing that the note keeps
    takeSettings(disk, NoteSettingsFile::differences(disk, currentSettings()));
    m_fileHeld = disk;
    m_settingsUnread = false;
    m_savedSettings = currentSettings();
}
