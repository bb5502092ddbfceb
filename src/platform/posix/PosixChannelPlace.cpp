#include "../ChannelPlace.h"

#include "core/NoteIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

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

// Where the user alone keeps the note of which folder of its own the channel uses: the runtime
// folder, or else a folder in the user's cache folder.
QByteArray notebookFolder(const QByteArray &runtime, QString *why)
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
QByteArray ownFolder(const QByteArray &runtime, QString *why)
{
    const QByteArray notebook = notebookFolder(runtime, why);
    if (notebook.isEmpty())
        return {};
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // A cache folder may be shared by machines; each keeps its own.
    const QByteArray note = notebook + "/channel-folder-" + QByteArray(host).toHex();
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
    const QByteArray own = ownFolder(runtime, &noOwn);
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

class PosixNoteLock final : public NoteLock
{
public:
    PosixNoteLock(int fd, bool writable) : m_fd(fd), m_writable(writable) {}
    ~PosixNoteLock() override { ::close(m_fd); } // the lock goes with the descriptor

    Take take(QString *error) override
    {
        // flock, not fcntl: its lock belongs to this open file, so a second open in the same
        // program (a test, or a command) sees it too.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return Take::Taken;
        }
        if (errno == EWOULDBLOCK)
            return Take::Held;
        *error = QStringLiteral("cannot lock: %1").arg(systemError(errno));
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

    QByteArray told() override
    {
        char buffer[PATH_MAX + 256];
        const ssize_t length = ::pread(m_fd, buffer, sizeof buffer, 0);
        return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
    }

    void tell(const QByteArray &what) override
    {
        if (!m_writable)
            return;
        // Written before the old end is cut, so that a reader never finds the file empty.
        if (::pwrite(m_fd, what.constData(), size_t(what.size()), 0) == what.size())
            static_cast<void>(::ftruncate(m_fd, off_t(what.size())));
    }

private:
    int m_fd;
    bool m_writable;
    bool m_held = false;
};

int openLockFile(const QByteArray &path, bool create, bool *writable, int *failure)
{
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    if (create) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0644);
        if (fd >= 0) {
            *writable = true;
            return fd;
        }
    }
    // A lock file that is there but cannot be written locks as well: flock needs no writing.
    const int fd = ::open(path.constData(), O_RDONLY | flags);
    *failure = errno;
    *writable = false;
    return fd;
}

} // namespace

std::unique_ptr<NoteLock> openNoteLock(const QString &settingsPath, bool create, QString *error)
{
    const QByteArray real = realSettingsPath(QFile::encodeName(settingsPath));
    const QByteArray beside = real + ".lock";
    bool writable = false;
    int failure = 0;
    int fd = openLockFile(beside, create, &writable, &failure);
    if (fd >= 0)
        return std::make_unique<PosixNoteLock>(fd, writable);
    const int besideFailure = failure;
    const QString besideFailed = QStringLiteral("%1: %2").arg(shown(beside), systemError(failure));

    // The folder takes no new file: the lock lies in the user's private folder, named after the
    // settings folder's device and inode and the file's name, which every path to it shares.
    const qsizetype slash = real.lastIndexOf('/');
    struct stat folder;
    if (::stat(slash > 0 ? real.left(slash).constData() : "/", &folder) != 0) {
        *error = besideFailed;
        return nullptr;
    }
    const QByteArray identity = "folder " + QByteArray::number(quint64(folder.st_dev)) + ':' +
                                QByteArray::number(quint64(folder.st_ino)) + '/' +
                                real.mid(slash + 1);
    QString why;
    const QByteArray place = channelFolder(0, &why);
    if (place.isEmpty()) {
        *error = besideFailed + QStringLiteral("; ") + why;
        return nullptr;
    }
    const QByteArray fallback =
        place + '/' + QFile::encodeName(noteChannelName(identity)) + ".lock";
    fd = openLockFile(fallback, create, &writable, &failure);
    if (fd >= 0)
        return std::make_unique<PosixNoteLock>(fd, writable);
    if (!create && failure == ENOENT && besideFailure == ENOENT) {
        error->clear(); // no lock anywhere: no note has ever run on this file here
        return nullptr;
    }
    *error = besideFailed + QStringLiteral("; ") +
             QStringLiteral("%1: %2").arg(shown(fallback), systemError(failure));
    return nullptr;
}

QString channelServerName(const QString &name, QString *error)
{
    const QByteArray leaf = '/' + QFile::encodeName(name) + ".socket";
    const QByteArray folder = channelFolder(leaf.size(), error);
    if (folder.isEmpty())
        return {};
    if (folder.size() + leaf.size() > kMaxSocketPath) {
        *error = QStringLiteral("%1 is too long for a socket's address").arg(shown(folder));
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
