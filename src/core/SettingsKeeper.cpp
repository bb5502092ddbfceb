// SPDX-License-Identifier: MIT
#include "SettingsKeeper.h"

#include "SettingsLog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

SettingsKeeper::SettingsKeeper(QObject *parent)
    : QObject(parent), m_autosaveTimer(new QTimer(this)), m_retryTimer(new QTimer(this)),
      m_diskChangeTimer(new QTimer(this))
{
    for (QTimer *timer : {m_autosaveTimer, m_retryTimer, m_diskChangeTimer})
        timer->setSingleShot(true);
    setTiming(Timing());
    connect(m_autosaveTimer, &QTimer::timeout, this, &SettingsKeeper::saveInBackground);
    connect(m_retryTimer, &QTimer::timeout, this, &SettingsKeeper::saveInBackground);
    connect(m_diskChangeTimer, &QTimer::timeout, this, &SettingsKeeper::readDiskChange);
}

SettingsKeeper::~SettingsKeeper() = default;

void SettingsKeeper::ThreadJoiner::operator()(QThread *thread) const
{
    thread->wait();
    delete thread;
}

bool SettingsKeeper::allowsMove(State from, State to)
{
    switch (from) {
    case State::NotBegun:
        return to == State::Idle || to == State::Stopped;
    case State::Idle:
    case State::Unsaved:
        return to != State::NotBegun && to != State::Resting;
    case State::Saving:
        return to == State::Idle || to == State::Unsaved || to == State::Resting ||
               to == State::Stopped;
    case State::Reading:
        return to == State::Idle || to == State::Unsaved || to == State::Saving ||
               to == State::Stopped;
    case State::Resting:
        return to == State::Idle || to == State::Saving || to == State::Reading ||
               to == State::Stopped;
    case State::Stopped:
        return false;
    }
    return false;
}

void SettingsKeeper::setState(State state)
{
    if (state == m_state)
        return;
    if (!allowsMove(m_state, state)) {
        qCWarning(lcSettings) << "the keeper does not move from" << m_state << "to" << state;
        Q_ASSERT_X(false, "SettingsKeeper::setState", "a move the keeper does not allow");
    }
    m_state = state;
    emit stateChanged(state);
}

void SettingsKeeper::setPath(const QString &path, const QString &shownAs)
{
    m_path = path;
    m_shownAs = shownAs.isEmpty() ? path : shownAs;
    m_folder.release();
    if (m_followFolder && !path.isEmpty()) {
        const QFileInfo info(path);
        m_folder.hold(info.absolutePath());
        m_fileName = info.fileName();
    }
}

void SettingsKeeper::setFollowFolder(bool follow)
{
    m_followFolder = follow;
    setPath(m_path, m_shownAs);
}

QString SettingsKeeper::followedPath() const
{
    return m_folder.isHeld() ? m_folder.pathOf(m_fileName) : m_path;
}

SettingsStored SettingsKeeper::folderGoneFailure()
{
    SettingsStored gone;
    gone.error = SettingsStored::Error::FolderGone;
    gone.errorString = QStringLiteral("the folder was deleted");
    return gone;
}

QString SettingsKeeper::shownPath() const
{
    return QDir::toNativeSeparators(m_shownAs);
}

void SettingsKeeper::setTiming(const Timing &timing)
{
    m_timing = timing;
    m_autosaveTimer->setInterval(timing.autosave);
    m_diskChangeTimer->setInterval(timing.changeGathering);
}

NoteSettings SettingsKeeper::shown() const
{
    return m_shown ? m_shown() : NoteSettings();
}

SettingsKeeper::Opened SettingsKeeper::open()
{
    const QString stamp = IniFile::stamp(IniFile::linkTarget(followedPath()));
    const IniFile::Loaded loaded = IniFile::read(followedPath());
    Opened opened;
    opened.read = bool(loaded.document);
    opened.errorString = loaded.errorString;
    opened.settings = NoteSettingsFile::read(loaded.document.value_or(IniDocument()));
    if (loaded.document) {
        m_fileSeen = stamp;
        m_sizeSeen = loaded.document->originalSize();
        m_fileHeld = opened.settings;
        m_own.restart(opened.settings, NoteSettingsFile::allKeys);
    } else {
        qCWarning(lcSettings) << "cannot read" << m_path << ":" << loaded.errorString;
    }
    watchFile();
    return opened;
}

void SettingsKeeper::begin()
{
    m_base = shown();
    setState(State::Idle);
}

bool SettingsKeeper::hasUnsavedChanges() const
{
    return m_base && (shown() != *m_base || !m_carried.isEmpty());
}

void SettingsKeeper::noteMayHaveChanged()
{
    // Counted from the first unsaved change, not the last: a crash loses at most that much.
    switch (m_state) {
    case State::NotBegun: // nothing is written before the first show has read the file and ended
    case State::Stopped:
        return;
    case State::Idle:
    case State::Reading: // what it reads is left for the next look
        m_autosaveTimer->start(m_timing.autosave);
        setState(State::Unsaved);
        return;
    case State::Unsaved:
    case State::Saving: // the next save's time
        if (!m_autosaveTimer->isActive())
            m_autosaveTimer->start(m_timing.autosave);
        return;
    case State::Resting: {
        // A failed save is tried again with the next change too, at the autosave's pace.
        const int left = m_retryTimer->remainingTime();
        if (left < 0 || left > m_timing.autosave)
            m_retryTimer->start(m_timing.autosave);
        return;
    }
    }
}

SettingsStored SettingsKeeper::saveNow()
{
    return store(Take::IntoTheNote);
}

void SettingsKeeper::saveChangesNow(Take take)
{
    if (hasUnsavedChanges())
        store(take);
}

SettingsStored SettingsKeeper::store(Take take)
{
    // Closed before the first show read the file: the note holds nothing of the user's yet, and
    // writing its defaults would overwrite the stored memo.
    if (!m_base)
        return SettingsStored();
    // One save of the file at a time. One that has just failed on what the note shows now is
    // not made again: a large file takes seconds, and the close's box would wait twice as long.
    if (m_saveThread) {
        const std::shared_ptr<BackgroundSave> running = m_background;
        finishBackgroundSave();
        if (!running->stored && running->mine == shown())
            return running->stored;
    }
    const std::optional<NoteSettings> mine = startSave(take);
    if (!mine)
        return folderGoneFailure();
    const SettingsStored stored =
        storeSettings(followedPath(), base(), *mine, m_carried, m_makeFolder,
                      QDateTime::currentDateTime(), m_hooks, hold());
    applySaveResult(stored, *mine, take);
    return stored;
}

// The opening every save shares: what the note shows now is what it writes, and the try counts.
// Nothing when the save has ended already: a note whose folder was deleted never makes it again,
// as that would be another folder, which the user did not choose.
std::optional<NoteSettings> SettingsKeeper::startSave(Take take)
{
    const NoteSettings mine = shown();
    ++m_attempts;
    if (m_state != State::Stopped)
        setState(State::Saving);
    if (m_folder.isGone()) {
        applySaveResult(folderGoneFailure(), mine, take);
        return std::nullopt;
    }
    return mine;
}

void SettingsKeeper::saveInBackground()
{
    m_autosaveTimer->stop();
    m_retryTimer->stop();
    // A running save ends by looking for what changed since.
    if (m_state == State::NotBegun || m_state == State::Stopped || m_state == State::Saving)
        return;
    if (!hasUnsavedChanges()) {
        if (m_state == State::Unsaved || m_state == State::Resting)
            setState(State::Idle);
        return;
    }
    const std::optional<NoteSettings> mine = startSave(Take::IntoTheNote);
    if (!mine)
        return;
    auto job = std::make_shared<BackgroundSave>();
    job->mine = *mine;
    m_saveThread.reset(
        QThread::create([job, path = followedPath(), base = base(), carried = m_carried,
                         makeFolder = m_makeFolder, hooks = m_hooks, hold = hold()] {
            // The memo is copied here, off the note's thread, and the note's own is let go: the
            // edit then holds its text alone again, and the next key changes it in place instead of
            // copying a memo of many megabytes while the user types.
            job->mine.text = QString(job->mine.text.constData(), job->mine.text.size());
            job->stored = storeSettings(path, base, job->mine, carried, makeFolder,
                                        QDateTime::currentDateTime(), hooks, hold);
        }));
    m_background = job;
    QThread *thread = m_saveThread.get();
    connect(thread, &QThread::finished, this, [this, thread] {
        if (m_saveThread.get() != thread)
            return; // already finished by a save that waited for it
        finishBackgroundSave();
    });
    m_saveThread->start();
}

void SettingsKeeper::finishBackgroundSave()
{
    if (!m_saveThread)
        return;
    m_saveThread.reset(); // waits for it
    const std::shared_ptr<BackgroundSave> job = std::move(m_background);
    applySaveResult(job->stored, job->mine, Take::IntoTheNote);
}

void SettingsKeeper::scheduleRetry(const QString &reason)
{
    ++m_failures;
    if (reason != m_lastReason) {
        qCWarning(lcSettings) << "cannot save" << m_path << ":" << reason;
        m_lastReason = reason;
    }
    int delay = m_timing.firstRetry;
    for (int i = 1; i < m_failures && delay < m_timing.longestRetry; ++i)
        delay *= 2;
    m_autosaveTimer->stop();
    if (m_state == State::Stopped)
        return;
    m_retryTimer->start(qMin(delay, m_timing.longestRetry));
    setState(State::Resting);
}

void SettingsKeeper::applySaveResult(const SettingsStored &stored, const NoteSettings &mine,
                                     Take take)
{
    m_carried = stored.carried;
    // What it put on disk is the note's own, even from a save that gave up: the other program
    // may have built its file on it.
    m_own.add(mine, stored.putOnDisk);
    if (!stored) {
        // A failing autosave says nothing to the user: the close still reports it and keeps the
        // note open. It rests rather than trying again at once.
        scheduleRetry(stored.errorString);
        return;
    }
    if (m_failures > 0)
        qCInfo(lcSettings) << "saved" << m_path << "again";
    m_failures = 0;
    m_lastReason.clear();
    m_retryTimer->stop();
    ++m_saves;
    if (stored.fileHeld)
        m_fileHeld = stored.fileHeld;
    if (stored.written) {
        const QString target = IniFile::linkTarget(followedPath());
        m_fileSeen = IniFile::stamp(target);
        m_sizeSeen = QFileInfo(target).size();
        watchFile(); // the file, and its folder, may have been made just now
    }
    if (take == Take::Nothing) {
        m_base = mine;
        if (stored.fileHeld)
            m_own.restart(*stored.fileHeld, stored.merge.taken);
    } else {
        // What the file holds for the keys the note did not change, the note shows too; unless
        // the user changed them while the save ran off the event loop. Then the file's value is
        // a change on disk the note has not taken: the next save must still see it as one, so
        // that a memo changed on both sides gets its conflict copy.
        const SettingsKeys changedMeanwhile = NoteSettingsFile::differences(shown(), mine);
        const SettingsKeys taken = stored.merge.taken & ~changedMeanwhile;
        const SettingsKeys untaken = stored.merge.taken & changedMeanwhile;
        if (untaken && m_fileHeld)
            m_fileHeld = NoteSettingsFile::withKeys(*m_fileHeld, mine, untaken);
        // What it took is another program's: those keys' history starts with it. One the user
        // changed meanwhile starts with what the note had, so that the file's value still counts
        // as a change on disk.
        if (m_fileHeld)
            m_own.restart(*m_fileHeld, stored.merge.taken);
        if (taken)
            emit changedOnDisk(stored.merge.result, taken);
        m_base = NoteSettingsFile::withKeys(mine, shown(), taken);
    }
    if (m_state != State::Stopped) {
        if (hasUnsavedChanges()) {
            // Changed while the save ran: saved with the autosave, at once if that came due
            // meanwhile (it found this save running).
            if (!m_autosaveTimer->isActive())
                m_autosaveTimer->start(0);
            setState(State::Unsaved);
        } else {
            m_autosaveTimer->stop();
            setState(State::Idle);
        }
    }
    if (stored.written)
        emit saved();
}

void SettingsKeeper::stop()
{
    setState(State::Stopped);
    m_readThread.reset();
    m_autosaveTimer->stop();
    m_retryTimer->stop();
    m_diskChangeTimer->stop();
}

void SettingsKeeper::watchFile()
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        const auto changed = [this] { m_diskChangeTimer->start(); };
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    }
    // Editors and sync tools replace the file by renaming another over it, which ends the watch
    // on the file: the folder's watch sees that, and the file is watched again here.
    // Behind a link, the real file and its folder; never a device's folder such as /dev.
    const QString target = IniFile::linkTarget(followedPath());
    QStringList paths{QFileInfo(followedPath()).absolutePath()};
    if (QFileInfo(target).isFile())
        paths << target << QFileInfo(target).absolutePath();
    paths.removeDuplicates();
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : paths) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            m_watcher->addPath(path);
    }
}

void SettingsKeeper::readDiskChange()
{
    watchFile();
    if (m_state == State::Stopped)
        return;
    // The note's own save, or a read, is under way: looked at again once it is done.
    if (m_state == State::Saving || m_readThread) {
        m_diskChangeTimer->start();
        return;
    }
    // With something unsaved, the next save merges the two sides; during a close, the close does.
    if (m_state == State::NotBegun || m_closing || hasUnsavedChanges())
        return;
    // The file as the note last read or wrote it (the folder changed, not the file): a large file
    // is not read again for nothing.
    const QString stamp = IniFile::stamp(IniFile::linkTarget(followedPath()));
    if (m_fileSeen == stamp)
        return;
    // Read and parsed off the event loop: a file of many megabytes never keeps the note from
    // answering. Nothing is unsaved: an autosave or a retry would find nothing to write.
    m_autosaveTimer->stop();
    m_retryTimer->stop();
    setState(State::Reading);
    auto disk = std::make_shared<std::optional<NoteSettings>>();
    m_readThread.reset(QThread::create([disk, stamp, path = followedPath()] {
        const IniFile::Loaded loaded = IniFile::read(path);
        // A file that is gone, empty (an editor between truncating and writing) or unreadable
        // for the moment changes nothing; nor does one replaced again while it was read, which
        // may be a step of another program's save (a file it corrects at once): the next look
        // takes the file once it holds still.
        if (loaded.document && !loaded.document->isEmpty() &&
            IniFile::stamp(IniFile::linkTarget(path)) == stamp)
            *disk = NoteSettingsFile::read(*loaded.document);
    }));
    QThread *thread = m_readThread.get();
    connect(thread, &QThread::finished, this, [this, thread, disk, stamp, saves = m_saves] {
        if (m_readThread.get() != thread)
            return;
        m_readThread.reset();
        if (m_state == State::Reading)
            setState(State::Idle);
        // A save came between, or the note changed meanwhile: what was read may be older than
        // what the keeper knows now, and the next look or save decides.
        if (saves != m_saves || m_state == State::Saving || m_closing ||
            m_state == State::Stopped || hasUnsavedChanges() ||
            (*disk && IniFile::stamp(IniFile::linkTarget(followedPath())) != stamp)) {
            if (m_state != State::Stopped)
                m_diskChangeTimer->start();
            return;
        }
        applyDiskChange(*disk, stamp);
    });
    thread->start();
}

void SettingsKeeper::applyDiskChange(const std::optional<NoteSettings> &disk, const QString &stamp)
{
    if (!disk)
        return;
    m_fileSeen = stamp;
    m_sizeSeen = QFileInfo(IniFile::linkTarget(followedPath())).size();
    if (m_fileHeld == *disk)
        return; // the note's own save, or nothing that the note keeps
    const SettingsKeys changed =
        m_fileHeld ? NoteSettingsFile::differences(*disk, *m_fileHeld) : NoteSettingsFile::allKeys;
    // A value the note itself had there is a copy of its older file that another program put
    // back, not a change of that program's: the note keeps what it shows and writes it again.
    const SettingsKeys older = changed & m_own.heldIn(*disk);
    m_own.restart(*disk, changed & ~older);
    m_fileHeld = *disk;
    qCDebug(lcSettings) << "taking a change on disk";
    const SettingsKeys taken = NoteSettingsFile::differences(*disk, shown()) & ~older;
    if (taken)
        emit changedOnDisk(*disk, taken);
    // For those older values the note counts as changed since the file was read: its next save
    // writes them over.
    m_base = NoteSettingsFile::withKeys(shown(), *disk, older);
    if (hasUnsavedChanges())
        noteMayHaveChanged();
}
