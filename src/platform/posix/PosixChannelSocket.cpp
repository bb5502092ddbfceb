// SPDX-License-Identifier: MIT
#include "../ChannelSocket.h"

#include "../SystemError.h"
#include "FileDescriptor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// What is read from a socket at a time.
constexpr qint64 kReadChunk = 4096;
// How long the listener rests when the program has no descriptor left for a new connection:
// the socket stays readable meanwhile, and trying again at once would spin.
constexpr int kOutOfDescriptorsPause = 1000;
// Connections accepted ahead of the note taking them: the rest wait in the socket's own queue,
// holding no descriptor of the note's.
constexpr std::size_t kMaxAccepted = 16;

bool addressOf(const QByteArray &path, sockaddr_un *address, QString *error)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address->sun_path)) {
        *error =
            QStringLiteral("%1 is too long for a socket's address").arg(QFile::decodeName(path));
        return false;
    }
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Who made the other end of the socket `fd`: its program and user, as the kernel took them when
// it was made; nothing where the kernel does not say.
std::optional<ucred> peerOf(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return std::nullopt;
    return peer;
}

} // namespace

struct ChannelConnection::Private {
    explicit Private(FileDescriptor descriptor) : socket(std::move(descriptor)) {}
    ~Private() { closeDescriptor(); }
    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;

    // Reads what has come, up to the limit; true when anything was. The end of the stream or an
    // error sets peerGone and leaves the descriptor open, so that a line that came with the end is
    // read while the connection still counts as open.
    bool readAvailable();
    // Sends what is queued as the socket takes it; true when that closed the connection.
    bool flush();
    void closeDescriptor();

    FileDescriptor socket;
    QByteArray in;
    QByteArray out;
    qint64 readLimit = 0;
    bool peerGone = false;
    bool closing = false; // the answer queued, closed once it is out
    QString error;
    // Only on the note's side, which waits in its event loop; a start polls.
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
};

bool ChannelConnection::Private::readAvailable()
{
    bool got = false;
    while (socket.isOpen() && !peerGone) {
        const qint64 room = readLimit > 0 ? readLimit - in.size() : kReadChunk;
        if (room <= 0)
            break;
        char buffer[kReadChunk];
        const ssize_t n = ::read(socket.get(), buffer, size_t(std::min(room, kReadChunk)));
        if (n > 0) {
            in.append(buffer, n);
            got = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            error = n == 0 ? QStringLiteral("the connection was closed") : systemError(errno);
            peerGone = true;
        }
    }
    return got;
}

bool ChannelConnection::Private::flush()
{
    while (socket.isOpen() && !out.isEmpty()) {
        // MSG_NOSIGNAL: a start that has gone must not end the note with SIGPIPE.
        const ssize_t n =
            ::send(socket.get(), out.constData(), size_t(out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            out.remove(0, n);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (writer)
                writer->setEnabled(true);
            return false;
        } else {
            error = systemError(errno);
            out.clear();
        }
    }
    if (!closing || !socket.isOpen())
        return false;
    closeDescriptor();
    return true;
}

void ChannelConnection::Private::closeDescriptor()
{
    if (!socket.isOpen())
        return;
    // Off before the descriptor goes: its number may be the next socket's.
    if (reader)
        reader->setEnabled(false);
    if (writer)
        writer->setEnabled(false);
    socket.reset();
}

ChannelConnection::ChannelConnection(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(FileDescriptor()))
{
}

ChannelConnection::ChannelConnection(std::unique_ptr<Private> accepted, QObject *parent)
    : QObject(parent), d(std::move(accepted))
{
    d->reader = new QSocketNotifier(qintptr(d->socket.get()), QSocketNotifier::Read, this);
    d->writer = new QSocketNotifier(qintptr(d->socket.get()), QSocketNotifier::Write, this);
    d->writer->setEnabled(false);
    connect(d->reader, &QSocketNotifier::activated, this, [this] {
        const bool got = d->readAvailable();
        // A peer that fills the limit waits: the note lets it go.
        if (d->readLimit > 0 && d->in.size() >= d->readLimit)
            d->reader->setEnabled(false);
        if (got)
            emit readyRead();
        if (d->peerGone && d->socket.isOpen()) {
            d->closeDescriptor();
            emit disconnected();
        }
    });
    connect(d->writer, &QSocketNotifier::activated, this, [this] {
        d->writer->setEnabled(false);
        if (d->flush())
            emit disconnected();
    });
}

ChannelConnection::~ChannelConnection() = default;

bool ChannelConnection::connectTo(const QString &serverName)
{
    abort();
    d->error.clear();
    d->peerGone = false;
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(serverName), &address, &d->error))
        return false;
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isOpen()) {
        d->error = systemError(errno);
        return false;
    }
    // A local connection is made or refused at once; EAGAIN: the note's queue is full.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
        0) {
        d->error = QStringLiteral("cannot connect to %1: %2").arg(serverName, systemError(errno));
        return false;
    }
    d->socket = std::move(socket);
    return true;
}

bool ChannelConnection::isConnected() const
{
    return d->socket.isOpen();
}

bool ChannelConnection::peerIsUser() const
{
    const auto peer = d->socket.isOpen() ? peerOf(d->socket.get()) : std::nullopt;
    return peer && peer->uid == ::geteuid();
}

qint64 ChannelConnection::peerProgram() const
{
    const auto peer = d->socket.isOpen() ? peerOf(d->socket.get()) : std::nullopt;
    return peer ? qint64(peer->pid) : 0;
}

void ChannelConnection::setReadLimit(qint64 limit)
{
    d->readLimit = limit;
}

qint64 ChannelConnection::bytesAvailable() const
{
    return d->in.size();
}

bool ChannelConnection::canReadLine() const
{
    return d->in.contains('\n');
}

QByteArray ChannelConnection::readLine(qint64 maxSize)
{
    const qsizetype end = d->in.indexOf('\n');
    const qsizetype size = std::min<qsizetype>(end < 0 ? d->in.size() : end + 1, maxSize);
    const QByteArray line = d->in.left(size);
    d->in.remove(0, size);
    return line;
}

bool ChannelConnection::waitForReadyRead(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (d->socket.isOpen() && !d->peerGone) {
        if (d->readLimit > 0 && d->in.size() >= d->readLimit) {
            d->error = QStringLiteral("more than %1 bytes without a line's end").arg(d->readLimit);
            return false;
        }
        if (d->readAvailable())
            return true;
        if (d->peerGone)
            break;
        pollfd wait{d->socket.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(deadline.remainingTime()));
        if (ready == 0) {
            d->error = QStringLiteral("no answer in time");
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            d->error = systemError(errno);
            return false;
        }
    }
    return false;
}

bool ChannelConnection::writeAll(const QByteArray &bytes, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (!d->socket.isOpen()) {
            d->error = QStringLiteral("the connection is closed");
            return false;
        }
        const ssize_t n = ::send(d->socket.get(), bytes.constData() + done,
                                 size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            d->error = systemError(errno);
            return false;
        }
        pollfd wait{d->socket.get(), POLLOUT, 0};
        if (::poll(&wait, 1, int(deadline.remainingTime())) == 0) {
            d->error = QStringLiteral("the note takes nothing in");
            return false;
        }
    }
    return true;
}

void ChannelConnection::answer(const QByteArray &bytes)
{
    if (!d->socket.isOpen() || d->closing)
        return;
    d->out += bytes;
    d->flush();
}

void ChannelConnection::answerAndClose(const QByteArray &bytes)
{
    if (!d->socket.isOpen() || d->closing)
        return;
    d->closing = true;
    d->out += bytes;
    if (d->reader)
        d->reader->setEnabled(false);
    if (d->flush())
        emit disconnected();
}

void ChannelConnection::waitUntilAnswerRead(const QDeadlineTimer &)
{
    // The answer is in the peer's socket once sent, and stays there after this end closes.
}

void ChannelConnection::abort()
{
    d->out.clear();
    d->closeDescriptor();
}

QString ChannelConnection::errorString() const
{
    return d->error;
}

struct ChannelListener::Private {
    ~Private()
    {
        if (!socket.isOpen())
            return;
        if (notifier)
            notifier->setEnabled(false);
        socket.reset();
        // Only our own socket file: a note started since may listen at the same name.
        struct stat now;
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == file.st_dev &&
            now.st_ino == file.st_ino)
            ::unlink(path.constData());
    }

    // Accepts every connection waiting; true when any was added to the pending ones.
    bool acceptAll(QObject *listener);

    FileDescriptor socket;
    QByteArray path;
    struct stat file = {};
    QString error;
    QSocketNotifier *notifier = nullptr;
    std::deque<std::unique_ptr<ChannelConnection::Private>> pending;
};

bool ChannelListener::Private::acceptAll(QObject *listener)
{
    bool added = false;
    for (;;) {
        if (pending.size() >= kMaxAccepted) {
            // Taken up again as the note takes what waits.
            notifier->setEnabled(false);
            return added;
        }
        FileDescriptor accepted(
            ::accept4(socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (accepted.isOpen()) {
            // Only this user reaches the socket: its mode and its folder keep others out.
            pending.push_back(std::make_unique<ChannelConnection::Private>(std::move(accepted)));
            added = true;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(lcChannel, "cannot accept a connection: %s", qPrintable(systemError(errno)));
            notifier->setEnabled(false);
            QTimer::singleShot(kOutOfDescriptorsPause, listener, [this] {
                if (socket.isOpen())
                    notifier->setEnabled(true);
            });
        }
        return added;
    }
}

ChannelListener::ChannelListener(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
}

ChannelListener::~ChannelListener() = default;

bool ChannelListener::listen(const QString &serverName)
{
    d->error.clear();
    const QByteArray path = QFile::encodeName(serverName);
    sockaddr_un address;
    if (!addressOf(path, &address, &d->error))
        return false;
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isOpen()) {
        d->error = systemError(errno);
        return false;
    }
    const int fd = socket.get();
    // Only this user may connect: the mode is set on the socket before its file exists (Linux
    // gives the file the socket's mode), and on the file after.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::unlink(path.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 ||
        ::lstat(path.constData(), &d->file) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        d->error = systemError(errno);
        return false;
    }
    d->socket = std::move(socket);
    d->path = path;
    d->notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        if (d->acceptAll(this))
            emit newConnection();
    });
    return true;
}

QString ChannelListener::fullServerName() const
{
    return QFile::decodeName(d->path);
}

QString ChannelListener::errorString() const
{
    return d->error;
}

ChannelConnection *ChannelListener::nextPendingConnection()
{
    if (d->pending.empty())
        return nullptr;
    auto accepted = std::move(d->pending.front());
    d->pending.pop_front();
    if (d->socket.isOpen() && d->notifier && !d->notifier->isEnabled())
        d->notifier->setEnabled(true);
    return new ChannelConnection(std::move(accepted));
}
