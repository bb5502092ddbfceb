// SPDX-License-Identifier: MIT
#include "../ChannelPlace.h"

#include "../SystemError.h"
#include "core/NoteIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// A path as a QString that names it exactly, or nothing for bytes that do not survive decoding.
bool decodesExactly(const QByteArray &path)
{
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

// A folder that is the user's alone: a real folder (not a link), owned by the user, that no one
// else can enter, list or write. Says why not otherwise.
bool isPrivateFolder(const QByteArray &path, QString *why)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0) {
        *why = QStringLiteral("%1: %2").arg(shown(path), systemError(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        *why = QStringLiteral("%1 is not a folder").arg(shown(path));
    else if (info.st_uid != ::geteuid())
        *why = QStringLiteral("%1 belongs to another user").arg(shown(path));
    else if ((info.st_mode & 077) != 0)
        *why = QStringLiteral("%1 is open to other users").arg(shown(path));
    else
        return true;
    return false;
}

// The longest path a local socket's address holds.
constexpr qsizetype kMaxSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
// "/pinlet-" and 16 hexadecimal digits, ".socket": the name a channel takes in its folder.
constexpr qsizetype kSocketLeaf = 31;

// The session's runtime folder (XDG_RUNTIME_DIR) where it is set, private and named exactly.
QByteArray runtimeFolder(QString *why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        *why = QStringLiteral("XDG_RUNTIME_DIR is not set");
        return {};
    }
    if (!runtime.startsWith('/') || !decodesExactly(runtime)) {
        *why = QStringLiteral("XDG_RUNTIME_DIR is not a usable path");
        return {};
    }
    return isPrivateFolder(runtime, why) ? runtime : QByteArray();
}

bool makePrivateFolder(const QByteArray &path, QString *why)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot make %1: %2").arg(shown(path), systemError(errno));
        return false;
    }
    return isPrivateFolder(path, why);
}

// Where the user alone records which temporary folder the channel uses: the runtime folder, or
// else a folder in the user's cache folder.
QByteArray channelRecordFolder(const QByteArray &runtime, QString *why)
{
    if (!runtime.isEmpty())
        return runtime;
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) {
            *why = QStringLiteral("neither XDG_RUNTIME_DIR nor HOME is set");
            return {};
        }
        cache = home + "/.cache";
        if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) {
            *why = QStringLiteral("cannot make %1: %2").arg(shown(cache), systemError(errno));
            return {};
        }
    }
    const QByteArray own = cache + "/pinlet";
    return makePrivateFolder(own, why) ? own : QByteArray();
}

QByteArray readSmallFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buffer[PATH_MAX];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
}

bool writeSmallFile(const QByteArray &path, const QByteArray &content)
{
    const QByteArray temporary = path + ".new-" + QByteArray::number(::getpid());
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    if (written && ::rename(temporary.constData(), path.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

// A short folder of the user's own in the temporary folder, for when there is no runtime folder
// or its path is too long for a socket's address. Made by mkdtemp, so that no one else can have
// taken its name first, and found again through a file in a place that is the user's alone.
QByteArray temporaryChannelFolder(const QByteArray &runtime, QString *why)
{
    const QByteArray records = channelRecordFolder(runtime, why);
    if (records.isEmpty())
        return {};
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // A cache folder may be shared by machines; each keeps its own.
    const QByteArray note = records + "/channel-folder-" + QByteArray(host).toHex();
    const QByteArray found = readSmallFile(note);
    QString notOurs;
    if (found.startsWith('/') && found.size() + kSocketLeaf <= kMaxSocketPath &&
        decodesExactly(found) && isPrivateFolder(found, &notOurs))
        return found;

    QByteArray base = QFile::encodeName(QDir::tempPath());
    if (!base.startsWith('/') || base.size() + 15 + kSocketLeaf > kMaxSocketPath ||
        !decodesExactly(base))
        base = "/tmp";
    QByteArray made = base + "/pinlet-XXXXXX";
    if (!::mkdtemp(made.data())) {
        *why =
            QStringLiteral("cannot make a folder in %1: %2").arg(shown(base), systemError(errno));
        return {};
    }
    if (!writeSmallFile(note, made)) {
        *why = QStringLiteral("cannot write %1: %2").arg(shown(note), systemError(errno));
        ::rmdir(made.constData());
        return {};
    }
    return made;
}

// A folder for the channel: the runtime folder where it suits, else a short one of our own.
QByteArray channelFolder(qsizetype leaf, QString *why)
{
    QString noRuntime;
    const QByteArray runtime = runtimeFolder(&noRuntime);
    if (!runtime.isEmpty() && runtime.size() + leaf <= kMaxSocketPath)
        return runtime;
    QString noOwn;
    const QByteArray own = temporaryChannelFolder(runtime, &noOwn);
    if (own.isEmpty())
        *why = runtime.isEmpty() ? noRuntime + QStringLiteral("; ") + noOwn : noOwn;
    return own;
}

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

// The user id and program id of a program holding a lock on the file open at `fd`, from the
// kernel's list of locks; nothing where the list does not name it (no /proc, another PID
// namespace).
struct LockHolder {
    uid_t user;
    qint64 program;
};
std::optional<LockHolder> lockHolder(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; "1: -> FLOCK ..." waits for one.
        char kind[16] = {}, access[16] = {}, mode[16] = {}, where[64] = {};
        long long program = 0;
        if (line.find("->") != std::string::npos ||
            std::sscanf(line.c_str(), "%*d: %15s %15s %15s %lld %63s", kind, access, mode, &program,
                        where) != 5 ||
            std::strcmp(where, device) != 0 || program <= 0)
            continue;
        struct stat process;
        const std::string folder = "/proc/" + std::to_string(program);
        if (::stat(folder.c_str(), &process) != 0)
            return std::nullopt;
        return LockHolder{process.st_uid, program};
    }
    return std::nullopt;
}

class PosixNoteLock final : public NoteLock
{
public:
    PosixNoteLock(int fd, bool writable, QByteArray settingsPath, QString notice)
        : m_fd(fd), m_writable(writable), m_settingsPath(std::move(settingsPath)),
          m_notice(std::move(notice))
    {
    }
    ~PosixNoteLock() override { ::close(m_fd); } // the lock goes with the descriptor

    Take take(QString &error) override
    {
        // flock, not fcntl: its lock belongs to this open file, so a second open in the same
        // program (a test, or a command) sees it too.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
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
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) {
            ::flock(m_fd, LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

    QByteArray identity() const override
    {
        struct stat info;
        if (::fstat(m_fd, &info) != 0)
            return {};
        return "file " + QByteArray::number(quint64(info.st_dev)) + ':' +
               QByteArray::number(quint64(info.st_ino));
    }

    QByteArray publishedAddress() override
    {
        char buffer[PATH_MAX + 256];
        const ssize_t length = ::pread(m_fd, buffer, sizeof buffer, 0);
        return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
    }

    void publishAddress(const QByteArray &address) override
    {
        m_published = address;
        if (!m_writable)
            return;
        // Written before the old end is cut, so that a reader never finds the file empty.
        if (::pwrite(m_fd, address.constData(), size_t(address.size()), 0) == address.size())
            static_cast<void>(::ftruncate(m_fd, off_t(address.size())));
    }

    QString keepInPlace() override;
    QString notice() const override { return m_notice; }

    // The file beside the settings file this lock was opened as, or empty for one in the user's
    // private folder.
    QByteArray besidePath;

private:
    int m_fd;
    bool m_writable;
    bool m_held = false;
    QByteArray m_settingsPath;
    QString m_notice;
    QByteArray m_published;
};

// A lock file opened, and what was found that makes it not to be trusted.
struct OpenedLockFile {
    int fd = -1;
    bool writable = false;
    int failure = 0;  // why it could not be opened
    QString distrust; // why it is not trusted (then fd is closed)
};

OpenedLockFile openLockFile(const QByteArray &path, bool create)
{
    // O_NONBLOCK: a FIFO in its place must not hold the start up; O_NOFOLLOW: a link in its place
    // leads to a file someone else chose.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    OpenedLockFile opened;
    int madeFailure = 0;
    if (create) {
        opened.fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0600);
        opened.writable = opened.fd >= 0;
        madeFailure = opened.fd >= 0 ? 0 : errno;
    }
    // A lock file that is there but cannot be written locks as well: flock needs no writing.
    if (opened.fd < 0)
        opened.fd = ::open(path.constData(), O_RDONLY | flags);
    if (opened.fd < 0) {
        // Not there at all: why it could not be made is the news (a read-only folder).
        opened.failure = errno == ENOENT && madeFailure != 0 ? madeFailure : errno;
        if (opened.failure == ELOOP)
            opened.distrust = QStringLiteral("it is a symbolic link");
        else if (opened.failure == EACCES && ::access(path.constData(), F_OK) == 0)
            opened.distrust = QStringLiteral("it cannot be read");
        return opened;
    }
    struct stat info;
    if (::fstat(opened.fd, &info) != 0)
        opened.distrust = systemError(errno);
    else if (!S_ISREG(info.st_mode))
        opened.distrust = QStringLiteral("it is not a plain file");
    else if (info.st_uid != ::geteuid())
        opened.distrust = QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    else if (const auto holder = lockHolder(opened.fd); holder && holder->user != ::geteuid())
        opened.distrust = QStringLiteral("another user's program (uid %1, process %2) locks it")
                              .arg(holder->user)
                              .arg(holder->program);
    else if ((info.st_mode & 0777) != 0600)
        // Made open to others by an earlier version or by hand (anyone who can read it can lock
        // it), or closed to its owner: the user's alone again.
        static_cast<void>(::fchmod(opened.fd, 0600));
    if (!opened.distrust.isEmpty()) {
        ::close(opened.fd);
        opened.fd = -1;
    }
    return opened;
}

// A new lock file in place of one that is not to be trusted: made under another name and renamed
// over it, so that whoever held the old one holds nothing a start looks at. -1 and the reason
// where the folder does not allow it.
int remakeLockFile(const QByteArray &path, QString *why)
{
    const QByteArray temporary = path + ".new-" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = systemError(errno);
        return -1;
    }
    if (::rename(temporary.constData(), path.constData()) != 0) {
        *why = systemError(errno);
        ::close(fd);
        ::unlink(temporary.constData());
        return -1;
    }
    return fd;
}

// The lock file beside the settings file: opened, made, or made anew in place of one not to be
// trusted. -1 with the reason in `failed` (and what was found in `notice`).
int openBesideLock(const QByteArray &beside, bool create, bool *writable, QString *notice,
                   QString *failed)
{
    OpenedLockFile opened = openLockFile(beside, create);
    if (opened.fd >= 0) {
        *writable = opened.writable;
        return opened.fd;
    }
    if (opened.distrust.isEmpty()) {
        *failed = opened.failure == ENOENT && !create
                      ? QString()
                      : QStringLiteral("%1: %2").arg(shown(beside), systemError(opened.failure));
        return -1;
    }
    *notice =
        QStringLiteral("the lock file %1 is not trusted: %2").arg(shown(beside), opened.distrust);
    if (!create) {
        *failed = QString();
        return -1;
    }
    QString why;
    const int fd = remakeLockFile(beside, &why);
    if (fd < 0) {
        *failed = QStringLiteral("%1; cannot replace it: %2").arg(*notice, why);
        return -1;
    }
    *notice += QStringLiteral("; a new one was made in its place");
    *writable = true;
    return fd;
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

QString PosixNoteLock::keepInPlace()
{
    if (!m_held || besidePath.isEmpty())
        return {};
    const QByteArray beside = realSettingsPath(m_settingsPath) + ".lock";
    if (beside == besidePath && sameFile(m_fd, beside))
        return {};
    // Deleted, replaced, or the settings file now leads elsewhere: the lock goes where the next
    // start looks.
    bool writable = false;
    QString notice;
    QString failed;
    const int fd = openBesideLock(beside, true, &writable, &notice, &failed);
    if (fd < 0)
        return QStringLiteral("the lock file %1 is gone and cannot be made again: %2")
            .arg(shown(beside), failed);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return QStringLiteral("the lock file %1 was replaced and another note holds it now: two "
                              "notes run on one settings file")
            .arg(shown(beside));
    }
    ::close(m_fd);
    m_fd = fd;
    m_writable = writable;
    besidePath = beside;
    publishAddress(m_published);
    return QStringLiteral("the lock file %1 was gone or replaced and is taken again%2")
        .arg(shown(beside), notice.isEmpty() ? QString() : QStringLiteral(" (") + notice + u')');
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
    const int fd = ::open(fallback.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return std::make_unique<PosixNoteLock>(fd, false, given, notice);
    ::close(fd);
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
    const int besideFd = openBesideLock(beside, create, &writable, &notice, &besideFailed);
    if (besideFd >= 0) {
        if (auto held = heldFallbackLock(real, given, notice)) {
            ::close(besideFd);
            return held;
        }
        auto lock = std::make_unique<PosixNoteLock>(besideFd, writable, given, notice);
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
    const OpenedLockFile opened = openLockFile(fallback, create);
    if (opened.fd >= 0)
        return std::make_unique<PosixNoteLock>(opened.fd, opened.writable, given, notice);
    if (!create && opened.failure == ENOENT && besideFailed.isEmpty())
        return nullptr; // no lock anywhere: no note has ever run on this file here
    const QString fallbackFailed = QStringLiteral("%1: %2").arg(
        shown(fallback), opened.distrust.isEmpty() ? systemError(opened.failure) : opened.distrust);
    error =
        (besideFailed.isEmpty() ? notice : besideFailed) + QStringLiteral("; ") + fallbackFailed;
    return nullptr;
}

QString channelServerName(const QString &name, QString &error)
{
    const QByteArray leaf = '/' + QFile::encodeName(name) + ".socket";
    const QByteArray folder = channelFolder(leaf.size(), &error);
    if (folder.isEmpty())
        return {};
    if (folder.size() + leaf.size() > kMaxSocketPath) {
        error = QStringLiteral("%1 is too long for a socket's address").arg(shown(folder));
        return {};
    }
    return QFile::decodeName(folder + leaf);
}

QString channelFolderProblem(const QString &serverName)
{
    const QByteArray path = QFile::encodeName(serverName);
    const QByteArray folder = path.left(qMax<qsizetype>(1, path.lastIndexOf('/')));
    struct statvfs space;
    if (::statvfs(folder.constData(), &space) != 0)
        return {};
    if (space.f_bavail == 0 || space.f_favail == 0)
        return QStringLiteral("the folder %1 is full").arg(shown(folder));
    return {};
}

bool programRuns(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString startableProgramPath()
{
    const QString path = QCoreApplication::applicationFilePath();
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer) ||
        QFile::encodeName(path) == QByteArray(buffer, qsizetype(length)))
        return path;
    // Its name has no QString: the kernel's own link to it names it exactly.
    return QStringLiteral("/proc/self/exe");
}
