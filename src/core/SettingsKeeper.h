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
// Where the keeper stands is one State (see state()), changed in one place that refuses a move
// it does not allow. The timers follow it: the autosave's runs while unsaved (and while saving,
// for a change made meanwhile), the retry's while resting. The gathering of a change on disk
// runs in any state: it only looks.
class SettingsKeeper : public QObject
{
    Q_OBJECT
public:
    enum class State {
        NotBegun, // the first show has not read the file or not ended: nothing is ever written
        Idle,     // what the note shows is what it last read or wrote; a change on disk is taken
        Unsaved,  // the autosave is due at most `autosave` ms after the first unsaved change
        // One save at a time runs, on a thread of its own (or on return, for a close or the end
        // of a session); a change on disk waits for its end.
        Saving,
        // An idle note's change on disk is read on a thread of its own, and taken only if the
        // note is still idle and no save came between.
        Reading,
        // The last save failed: the next try comes after a back-off that doubles from
        // `firstRetry` to `longestRetry`, or with the autosave's delay after the next change if
        // that is sooner, never at once.
        Resting,
        Stopped, // the note has closed: only what the note asks for on return is saved
    };
    Q_ENUM(State)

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
    State state() const { return m_state; }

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

    // A close is under way: a change on disk is left to it. The note's, not a state of the save:
    // a close that cannot save waits in its box while the keeper rests and tries again.
    void setClosing(bool closing) { m_closing = closing; }
    // The note has closed: nothing more is saved but what it asks for on return (saveNow).
    void stop();

    quint64 attempts() const { return m_attempts; } // saves tried (tests count them)

signals:
    // The file holds these values for these keys, which the note did not change: it shows them.
    void changedOnDisk(const NoteSettings &settings, SettingsKeys keys);
    void saved();
    // Each move of state(), as it happens.
    void stateChanged(SettingsKeeper::State state);

private:
    struct ThreadJoiner {
        void operator()(QThread *thread) const;
    };

    static bool allowsMove(State from, State to);
    void setState(State state);
    NoteSettings shown() const;
    QString followedPath() const; // the path every file operation takes
    static SettingsStored folderGoneFailure();
    SettingsStored store(Take take);
    std::optional<NoteSettings> startSave(Take take);
    SettingsBase base() const { return SettingsBase{m_fileHeld, *m_base, m_own}; }
    SettingsHold hold() const { return {m_sizeSeen, m_timing.changeGathering}; }
    void applySaveResult(const SettingsStored &stored, const NoteSettings &mine, Take take);
    void scheduleRetry(const QString &reason);
    void watchFile();
    void readDiskChange();
    void applyDiskChange(const std::optional<NoteSettings> &disk, const QString &stamp);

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
    State m_state = State::NotBegun;
    bool m_closing = false;

    QTimer *m_autosaveTimer;
    QTimer *m_retryTimer;
    QTimer *m_diskChangeTimer; // gathers the several events of one change on disk
    QFileSystemWatcher *m_watcher = nullptr;
    int m_failures = 0;   // failed saves in a row: how long the next rest is
    QString m_lastReason; // logged once while it stays the same
    quint64 m_attempts = 0;

    quint64 m_saves = 0; // saves made: a read made across one is out of date
    // A change on disk read off the loop; one at a time. It may outlive the Reading state (the
    // note changed meanwhile), and its end then only looks again.
    std::unique_ptr<QThread, ThreadJoiner> m_readThread;
    // The save running off the loop. It may outlive the Saving state (the note stopped
    // meanwhile), and the close's save waits for it.
    std::unique_ptr<QThread, ThreadJoiner> m_saveThread;
    // What the save running off the event loop writes and what it made of it; the note's thread
    // looks at it once that save has ended.
    struct BackgroundSave {
        NoteSettings mine;
        SettingsStored stored;
    };
    std::shared_ptr<BackgroundSave> m_background;
};
