// SPDX-License-Identifier: MIT
#pragma once

#include "FolderHandle.h"
#include "NoteSettings.h"
#include "SettingsStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QThread;
class QTimer;

// The keeper of the settings file: its path, what this run last read from it and wrote to it,
// the merge with whoever else writes it and the conflict copies, the watch on it, the autosave's
// schedule and the save that runs off the event loop. It knows no widget: the note hands it what
// it shows (setShown) and takes what changed on disk (changedOnDisk, connected directly: the
// keeper looks at what the note shows right after it is emitted).
//
// States, for whoever changes the save:
// - not begun: nothing is ever written (the first show has not read the file or not ended);
// - idle: what the note shows is what it last read or wrote; a change on disk is taken at once;
// - unsaved: the autosave is due at most `autosave` ms after the first unsaved change;
// - saving: one save at a time runs on a thread of its own; a change on disk waits for its end;
// - reading: an idle note's change on disk is read on a thread of its own, and taken only if the
//   note is still idle and no save came between;
// - resting: the last save failed; the next try comes after a back-off that doubles from
//   `firstRetry` to `longestRetry`, or with the autosave after the next change, never at once.
class SettingsKeeper : public QObject
{
    Q_OBJECT
public:
    using Shown = std::function<NoteSettings()>;
    struct Timing {
        int autosave = 2000;
        int firstRetry = 2000;
        int longestRetry = 60000;
        int changeGathering = 200; // the several events of one change on disk
    };
    // What a read at the first show gave: the file's values, the defaults where it was unread.
    struct Opened {
        NoteSettings settings;
        bool read = true;
        QString errorString;
    };
    enum class Take { IntoTheNote, Nothing };

    explicit SettingsKeeper(QObject *parent = nullptr);
    ~SettingsKeeper() override; // waits for the save running off the event loop

    // The path the file is reached by, and the one messages show (they differ only for a folder
    // whose name is not valid in the locale's encoding).
    void setPath(const QString &path, const QString &shownAs = QString());
    QString path() const { return m_path; }
    // A portable note follows its folder when it is renamed or moved (see FolderHandle), and
    // never makes it again once it is deleted. Set before the path.
    void setFollowFolder(bool follow);
    QString shownPath() const;
    void setShown(Shown shown) { m_shown = std::move(shown); }
    void setFolderMaker(SettingsFolderMaker maker) { m_makeFolder = std::move(maker); }
    void setHooks(SettingsStoreHooks hooks) { m_hooks = std::move(hooks); }
    void setTiming(const Timing &timing);

    Opened open();
    // The first show is over: what the note shows now is what the file gave it.
    void begin();
    bool hasBegun() const { return m_base.has_value(); }

    // Something the file keeps may have changed: saved at most `autosave` ms after the first
    // unsaved change, not the last, so steady typing is saved too.
    void noteMayHaveChanged();
    bool hasUnsavedChanges() const;

    // The close's save, made on return after the one running off the event loop; it reports a
    // failure, which keeps the note open.
    SettingsStored saveNow();
    // What changed since the last save, saved on return without a message: a session's save, the
    // last one before quitting. An end without a close (the X connection gone) takes nothing into
    // the note, which may no longer have a display.
    void saveChangesNow(Take take = Take::IntoTheNote);
    // The autosave: the file is read, merged and written off the event loop.
    void saveInBackground();
    // Waits for the save running off the event loop, if any, and takes what it found.
    void finishBackgroundSave();
    bool isSaving() const { return bool(m_saveThread); }

    // A close is under way: a change on disk is left to it.
    void setClosing(bool closing) { m_closing = closing; }
    // The note has closed: nothing more is saved.
    void stop();

    quint64 attempts() const { return m_attempts; } // saves tried (tests count them)

signals:
    // The file holds these values for these keys, which the note did not change: it shows them.
    void changedOnDisk(const NoteSettings &settings, SettingsKeys keys);
    void saved();

private:
    struct ThreadJoiner {
        void operator()(QThread *thread) const;
    };

    NoteSettings shown() const;
    QString file() const; // the path every file operation takes
    static SettingsStored folderGone();
    SettingsStored store(Take take);
    SettingsBase base() const { return SettingsBase{m_fileHeld, *m_base, m_own}; }
    SettingsHold hold() const { return {m_sizeSeen, m_timing.changeGathering}; }
    void finishSave(const SettingsStored &stored, const NoteSettings &mine, Take take);
    void rest(const QString &reason);
    void watch();
    void fileChanged();
    void take(const std::optional<NoteSettings> &disk, const QString &stamp);

    QString m_path;
    QString m_shownAs;
    bool m_followFolder = false;
    FolderHandle m_folder;
    QString m_fileName;
    Shown m_shown;
    SettingsFolderMaker m_makeFolder;
    SettingsStoreHooks m_hooks;
    Timing m_timing;
    // What the note showed when it last read or wrote the file (the file's values put into
    // range): anything else it shows is unsaved. Nothing before the first show has ended.
    std::optional<NoteSettings> m_base;
    // What the file held when this run last read or wrote it; nothing while it could not read it.
    std::optional<NoteSettings> m_fileHeld;
    QString m_fileSeen;    // the file's stamp as the keeper last read or wrote it
    qint64 m_sizeSeen = 0; // and its size then
    // The values the note itself had in the file: one found there again is no change on disk.
    OwnValues m_own;
    // Another program's values a save that gave up took from the files it replaced: the next
    // save writes them.
    CarriedValues m_carried;
    bool m_closing = false;
    bool m_stopped = false;

    QTimer *m_autosaveTimer;
    QTimer *m_retryTimer;
    QTimer *m_changedTimer;
    QFileSystemWatcher *m_watcher = nullptr;
    int m_failures = 0;   // failed saves in a row
    QString m_lastReason; // logged once while it stays the same
    quint64 m_attempts = 0;

    quint64 m_saves = 0; // saves made: a read made across one is out of date
    std::unique_ptr<QThread, ThreadJoiner> m_readThread; // a change on disk read off the loop
    std::unique_ptr<QThread, ThreadJoiner> m_saveThread;
    // What the save running off the event loop writes and what it made of it; the note's thread
    // looks at it once that save has ended.
    struct BackgroundSave {
        NoteSettings mine;
        SettingsStored stored;
    };
    std::shared_ptr<BackgroundSave> m_background;
};
