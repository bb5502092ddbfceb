// SPDX-License-Identifier: MIT
#include "../NoteLock.h"

#include "../SystemError.h"
#include "FileDescriptor.h"
#include "PosixChannelFolder.h"
#include "PosixLockHolder.h"
#include "PosixPrivateFiles.h"
#include "core/NoteIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The settings file's real path, byte for byte: links resolved, also where the file is not there
// yet (then its folder's real path and its name).
QByteArray realSettingsPath(const QByteArray &path)
{
    if (char *real = ::realpath(path.constData(), nullptr)) {
        const QByteArray result(real);
        std::free(real);
        return result;
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    if (char *real = ::realpath(folder.constData(), nullptr)) {
        const QByteArray result = QByteArray(real) + '/' + path.mid(slash + 1);
        std::free(real);
        return result;
    }
    return path;
}

class PosixNoteLock final : public NoteLock
{
public:
    PosixNoteLock(FileDescriptor file, bool writable, QByteArray settingsPath, QString notice)
        : m_file(std::move(file)), m_writable(writable), m_settingsPath(std::move(settingsPath)),
          m_notice(std::move(notice))
    {
    }

    Take take(QString &error) override
    {
        // flock, not fcntl: its lock belongs to this open file, so a second open in the same
        // program (a test, or a command) sees it too.
        if (::flock(m_file.get(), LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return Take::Taken;
        }
        if (errno == EWOULDBLOCK)
            return Take::Held;
        error = QStringLiteral("cannot lock: %1").arg(systemError(errno));
        return Take::Failed;
    }

    bool heldElsewhere() override
    {
        if (m_held)
            return false;
        if (::flock(m_file.get(), LOCK_SH | LOCK_NB) == 0) {
            ::flock(m_file.get(), LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

    QByteArray identity() const override
    {
        struct stat info;
        if (::fstat(m_file.get(), &info) != 0)
            return {};
        return "file " + QByteArray::number(quint64(info.st_dev)) + ':' +
               QByteArray::number(quint64(info.st_ino));
    }

    qint64 holderProgram(qint64) override
    {
        // What the holder wrote names it in its own PID namespace, which may not be this one.
        const auto holder = lockHolder(m_file.get());
        return holder ? holder->program : 0;
    }

    QByteArray publishedAddress() override
    {
        char buffer[PATH_MAX + 256];
        const ssize_t length = ::pread(m_file.get(), buffer, sizeof buffer, 0);
        return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
    }

    void publishAddress(const QByteArray &address) override
    {
        m_published = address;
        if (!m_writable)
            return;
        // Written before the old end is cut, so that a reader never finds the file empty.
        if (::pwrite(m_file.get(), address.constData(), size_t(address.size()), 0) ==
            address.size())
            static_cast<void>(::ftruncate(m_file.get(), off_t(address.size())));
    }

    Kept keepInPlace() override;
    QStringList placesToWatch() const override;
    QString notice() const override { return m_notice; }

    // The file beside the settings file this lock was opened as, or empty for one in the user's
    // private folder.
    QByteArray besidePath;

private:
    FileDescriptor m_file; // the lock goes with the descriptor
    bool m_writable;
    bool m_held = false;
    QByteArray m_settingsPath;
    QString m_notice;
    QByteArray m_published;
};

// A lock file opened, and what was found that makes it not to be trusted.
struct OpenedLockFile {
    FileDescriptor file;
    bool writable = false;
    int failure = 0;  // why it could not be opened
    QString distrust; // why it is not trusted (then the file is closed)
};

// Whether a program holds a lock on the open file (when it cannot be told, as if one did): only
// then is there a holder to look up, and looking costs a read of /proc/locks, which takes
// milliseconds on some kernels, at every start.
bool lockedByAnyone(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    ::flock(fd, LOCK_UN);
    return false;
}

OpenedLockFile openLockFile(const QByteArray &path, bool create)
{
    // O_NONBLOCK: a FIFO in its place must not hold the start up; O_NOFOLLOW: a link in its place
    // leads to a file someone else chose.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    OpenedLockFile opened;
    int madeFailure = 0;
    if (create) {
        opened.file.reset(::open(path.constData(), O_RDWR | O_CREAT | flags, 0600));
        opened.writable = opened.file.isOpen();
        madeFailure = opened.file.isOpen() ? 0 : errno;
    }
    // A lock file that is there but cannot be written locks as well: flock needs no writing.
    if (!opened.file.isOpen())
        opened.file.reset(::open(path.constData(), O_RDONLY | flags));
    if (!opened.file.isOpen()) {
        // Not there at all: why it could not be made is the news (a read-only folder).
        opened.failure = errno == ENOENT && madeFailure != 0 ? madeFailure : errno;
        if (opened.failure == ELOOP)
            opened.distrust = QStringLiteral("it is a symbolic link");
        else if (opened.failure == EACCES && ::access(path.constData(), F_OK) == 0)
            opened.distrust = QStringLiteral("it cannot be read");
        return opened;
    }
    struct stat info;
    if (::fstat(opened.file.get(), &info) != 0)
        opened.distrust = systemError(errno);
    else if (!S_ISREG(info.st_mode))
        opened.distrust = QStringLiteral("it is not a plain file");
    else if (info.st_uid != ::geteuid())
        opened.distrust = QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    else if (const auto holder =
                 lockedByAnyone(opened.file.get()) ? lockHolder(opened.file.get()) : std::nullopt;
             holder && holder->user != ::geteuid())
        opened.distrust = QStringLiteral("another user's program (uid %1, process %2) locks it")
                              .arg(holder->user)
                              .arg(holder->program);
    else if ((info.st_mode & 0777) != 0600)
        // Made open to others by an earlier version or by hand (anyone who can read it can lock
        // it), or closed to its owner: the user's alone again.
        static_cast<void>(::fchmod(opened.file.get(), 0600));
    if (!opened.distrust.isEmpty())
        opened.file.reset();
    return opened;
}

// The lock file beside the settings file: opened, made, or made anew in place of one not to be
// trusted (so that whoever held the old one holds nothing a start looks at). Not open, with the
// reason in `failed` (and what was found in `notice`).
FileDescriptor openBesideLock(const QByteArray &beside, bool create, bool *writable,
                              QString *notice, QString *failed)
{
    OpenedLockFile opened = openLockFile(beside, create);
    if (opened.file.isOpen()) {
        *writable = opened.writable;
        return std::move(opened.file);
    }
    if (opened.distrust.isEmpty()) {
        *failed =
            opened.failure == ENOENT && !create
                ? QString()
                : QStringLiteral("%1: %2").arg(shownPath(beside), systemError(opened.failure));
        return {};
    }
    *notice = QStringLiteral("the lock file %1 is not trusted: %2")
                  .arg(shownPath(beside), opened.distrust);
    if (!create) {
        *failed = QString();
        return {};
    }
    QString why;
    FileDescriptor made = replaceWithPrivateFile(beside, QByteArray(), &why);
    if (!made.isOpen()) {
        *failed = QStringLiteral("%1; cannot replace it: %2").arg(*notice, why);
        return {};
    }
    *notice += QStringLiteral("; a new one was made in its place");
    *writable = true;
    return made;
}

// The lock in the user's private folder for a settings folder that takes no new file (read-only),
// named after the folder's device and inode and the file's name, which every path to it shares.
QByteArray fallbackLockPath(const QByteArray &real, QString *why)
{
    const qsizetype slash = real.lastIndexOf('/');
    struct stat folder;
    if (::stat(slash > 0 ? real.left(slash).constData() : "/", &folder) != 0) {
        *why = systemError(errno);
        return {};
    }
    const QByteArray identity = "folder " + QByteArray::number(quint64(folder.st_dev)) + ':' +
                                QByteArray::number(quint64(folder.st_ino)) + '/' +
                                real.mid(slash + 1);
    const QByteArray place = channelFolder(0, why);
    if (place.isEmpty())
        return {};
    return place + '/' + QFile::encodeName(noteChannelName(identity)) + ".lock";
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat open;
    struct stat there;
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &there) == 0 &&
           open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

NoteLock::Kept PosixNoteLock::keepInPlace()
{
    using Outcome = Kept::Outcome;
    if (!m_held || besidePath.isEmpty())
        return {};
    const QByteArray beside = realSettingsPath(m_settingsPath) + ".lock";
    if (beside == besidePath && sameFile(m_file.get(), beside))
        return {};
    // Deleted, replaced, or the settings file now leads elsewhere: the lock goes where the next
    // start looks.
    bool writable = false;
    QString notice;
    QString failed;
    FileDescriptor file = openBesideLock(beside, true, &writable, &notice, &failed);
    if (!file.isOpen())
        return {Outcome::Lost,
                QStringLiteral("the lock file %1 is gone and cannot be made again: %2")
                    .arg(shownPath(beside), failed)};
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return {Outcome::TakenByAnotherNote,
                    QStringLiteral("the lock file %1 was replaced and a note started since holds "
                                   "it: two notes run on one settings file")
                        .arg(shownPath(beside))};
        return {Outcome::Lost,
                QStringLiteral("the lock file %1 was replaced and cannot be locked: %2")
                    .arg(shownPath(beside), systemError(errno))};
    }
    m_file = std::move(file);
    m_writable = writable;
    besidePath = beside;
    publishAddress(m_published);
    return {Outcome::TakenAgain,
            QStringLiteral("the lock file %1 was gone or replaced and is taken again%2")
                .arg(shownPath(beside),
                     notice.isEmpty() ? QString() : QStringLiteral(" (") + notice + u')')};
}

QStringList PosixNoteLock::placesToWatch() const
{
    if (besidePath.isEmpty())
        return {};
    QStringList folders;
    for (const QByteArray &path : {m_settingsPath, realSettingsPath(m_settingsPath)}) {
        const QString folder = QFileInfo(QFile::decodeName(path)).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// The lock in the user's private folder when a note holds it: one started through a read-only
// path to the settings folder (a read-only bind mount) took it there, and is the note of this
// file all the same.
std::unique_ptr<NoteLock> heldFallbackLock(const QByteArray &real, const QByteArray &given,
                                           const QString &notice)
{
    QString why;
    const QByteArray fallback = fallbackLockPath(real, &why);
    if (fallback.isEmpty())
        return nullptr;
    FileDescriptor file(
        ::open(fallback.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.isOpen())
        return nullptr;
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return std::make_unique<PosixNoteLock>(std::move(file), false, given, notice);
    return nullptr;
}

} // namespace

std::unique_ptr<NoteLock> openNoteLock(const QString &settingsPath, bool create, QString &error)
{
    error.clear();
    const QByteArray given = QFile::encodeName(settingsPath);
    const QByteArray real = realSettingsPath(given);
    const QByteArray beside = real + ".lock";
    bool writable = false;
    QString notice;
    QString besideFailed;
    FileDescriptor besideFile = openBesideLock(beside, create, &writable, &notice, &besideFailed);
    if (besideFile.isOpen()) {
        if (auto held = heldFallbackLock(real, given, notice))
            return held;
        auto lock = std::make_unique<PosixNoteLock>(std::move(besideFile), writable, given, notice);
        lock->besidePath = beside;
        return lock;
    }
    // The folder takes no new file, or its lock file is not to be trusted: the lock lies in the
    // user's private folder.
    QString why;
    const QByteArray fallback = fallbackLockPath(real, &why);
    if (fallback.isEmpty()) {
        // A settings folder that is not there yet: no note has run on the file.
        if (!create && besideFailed.isEmpty())
            return nullptr;
        error = (besideFailed.isEmpty() ? notice : besideFailed) + QStringLiteral("; ") + why;
        return nullptr;
    }
    OpenedLockFile opened = openLockFile(fallback, create);
    if (opened.file.isOpen())
        return std::make_unique<PosixNoteLock>(std::move(opened.file), opened.writable, given,
                                               notice);
    if (!create && opened.failure == ENOENT && besideFailed.isEmpty())
        return nullptr; // no lock anywhere: no note has ever run on this file here
    const QString fallbackFailed = QStringLiteral("%1: %2").arg(
        shownPath(fallback),
        opened.distrust.isEmpty() ? systemError(opened.failure) : opened.distrust);
    error =
        (besideFailed.isEmpty() ? notice : besideFailed) + QStringLiteral("; ") + fallbackFailed;
    return nullptr;
}
