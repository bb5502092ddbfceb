// SPDX-License-Identifier: MIT
#include "../ChannelSocket.h"

#include "../SystemError.h"
#include "OverlappedPipe.h"
#include "WindowsUser.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWinEventNotifier>

#include <algorithm>
#include <deque>
#include <utility>

#include <windows.h>

// On Windows the channel is a named pipe, made, read and written with the system's own overlapped
// I/O. The note makes it itself: the pipe's first instance must say so
// (FILE_FLAG_FIRST_PIPE_INSTANCE), or a program that made a pipe of that name before the note
// would take the starts' words and the note would never hear them; and its access list admits the
// user alone. Qt's QLocalSocket would do the reading and writing too, but would bring in Qt Network
// and the proxy, HTTP and Kerberos libraries it loads, for a note that waits all day for a few
// bytes.

namespace
{
// How long a start waits for an instance of the pipe to be free: the note makes the next one as
// soon as it has taken a start.
constexpr int kConnectTimeout = 1000;
// Connections accepted before the note takes them; further starts wait for an instance.
constexpr size_t kAcceptedAhead = 4;
// How many names the note tries when others hold its own.
constexpr int kNameTries = 4;
// How long the note keeps a connection open for a start to read its answer.
constexpr int kAnswerReadTimeout = 2000;
// How long the listener rests after a failure before it makes an instance again.
constexpr int kRetryInterval = 1000;
// What the pipe holds in each direction; the channel's lines are a few bytes.
constexpr DWORD kBufferSize = 4096;
// What is read at a time when no limit is set.
constexpr qint64 kReadChunk = 4096;

DWORD waitTime(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? INFINITE : DWORD(left);
}
} // namespace

struct ChannelConnection::Private {
    // Starts the next read while there is room under the limit; a peer that fills it waits. Sets
    // peerGone where the pipe has ended.
    void readMore();

    OverlappedPipe pipe;
    bool noteEnd = false; // accepted by the note: the peer is the pipe's client
    QByteArray in;
    qint64 readLimit = 0;
    bool peerGone = false;
    bool closing = false; // the answer sent, closed once the peer has read it
    QString error;
    // Only on the note's side, which waits in its event loop; a start waits on the events itself.
    // Declared after the pipe, so they stop waiting on its events before those close.
    std::unique_ptr<QWinEventNotifier> readDone;
    std::unique_ptr<QWinEventNotifier> writeDone;
};

struct ChannelListener::Private {
    ~Private();
    // Makes the next instance of the pipe and waits, without blocking, for a start to connect.
    bool listenAgain();
    bool createInstance(DWORD firstFlag);
    void waitForClient();
    // The overlapped wait for a start has ended.
    void connectionCame();
    // Takes the connected instance as the next pending connection.
    void take();
    // Closes the instance that waited, after `code` ended its wait.
    void dropWaiting(DWORD code);
    void failed(const QString &what, DWORD code);

    ChannelListener *owner = nullptr;
    QString name;
    QString error;
    PSECURITY_DESCRIPTOR security = nullptr;
    HANDLE waiting = INVALID_HANDLE_VALUE; // the instance the next start connects to
    OVERLAPPED overlapped{};
    std::unique_ptr<QWinEventNotifier> notifier;
    QTimer *retry = nullptr; // a child of the listener
    // Connections accepted and not yet taken: they read nothing until then, when their owner has
    // set their limit.
    std::deque<std::unique_ptr<ChannelConnection::Private>> pending;
};

void ChannelConnection::Private::readMore()
{
    if (peerGone || !pipe.isOpen() || pipe.isReading())
        return;
    const qint64 room = readLimit > 0 ? readLimit - in.size() : kReadChunk;
    if (room <= 0)
        return;
    if (pipe.startRead(room) == OverlappedPipe::Progress::Ended) {
        peerGone = true;
        error = pipe.error();
        return;
    }
    if (readDone)
        readDone->setEnabled(true);
}

ChannelConnection::ChannelConnection(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

ChannelConnection::ChannelConnection(std::unique_ptr<Private> accepted, QObject *parent)
    : QObject(parent), d(std::move(accepted))
{
    d->readDone = std::make_unique<QWinEventNotifier>(d->pipe.readEvent());
    d->readDone->setEnabled(false);
    d->writeDone = std::make_unique<QWinEventNotifier>(d->pipe.writeEvent());
    d->writeDone->setEnabled(false);
    // Ends the connection once the peer has gone: at once, or after what it sent is taken.
    const auto endIfPeerGone = [this] {
        if (!d->peerGone || !d->pipe.isOpen())
            return;
        d->pipe.close();
        emit disconnected();
    };
    connect(d->readDone.get(), &QWinEventNotifier::activated, this, [this, endIfPeerGone] {
        d->readDone->setEnabled(false);
        const auto progress = d->pipe.finishRead(d->in);
        if (progress == OverlappedPipe::Progress::Pending) {
            d->readDone->setEnabled(true);
            return;
        }
        if (progress == OverlappedPipe::Progress::Ended) {
            d->peerGone = true;
            d->error = d->pipe.error();
        }
        // Once answered, what the peer still sends is not taken: the read only waits for its end.
        if (d->closing)
            d->in.clear();
        d->readMore();
        if (progress == OverlappedPipe::Progress::Done && !d->closing)
            emit readyRead();
        endIfPeerGone();
    });
    connect(d->writeDone.get(), &QWinEventNotifier::activated, this, [this, endIfPeerGone] {
        d->writeDone->setEnabled(false);
        switch (d->pipe.finishWrite()) {
        case OverlappedPipe::Progress::Pending:
            d->writeDone->setEnabled(true);
            return;
        case OverlappedPipe::Progress::Ended:
            d->peerGone = true;
            d->error = d->pipe.error();
            endIfPeerGone();
            return;
        case OverlappedPipe::Progress::Done:
            return;
        }
    });
    // Once the owner has set the limit and connected to the signals.
    QTimer::singleShot(0, this, [this, endIfPeerGone] {
        d->readMore();
        endIfPeerGone();
    });
}

ChannelConnection::~ChannelConnection() = default;

bool ChannelConnection::connectTo(const QString &serverName)
{
    abort();
    d->error.clear();
    d->peerGone = false;
    d->closing = false;
    d->in.clear();
    const auto *path = reinterpret_cast<const wchar_t *>(serverName.utf16());
    const QDeadlineTimer deadline(kConnectTimeout);
    for (;;) {
        // Identification only: a program that made a pipe of the note's name learns who the
        // start is, and cannot act as the user.
        HANDLE pipe = CreateFileW(
            path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            d->pipe.reset(pipe);
            // A start has the right to the foreground (the user just started it) and hands it to
            // the note, which shows itself at a --show or a second start (platform/Foreground.h).
            ULONG note = 0;
            if (GetNamedPipeServerProcessId(pipe, &note))
                AllowSetForegroundWindow(note);
            return true;
        }
        const DWORD code = GetLastError();
        // Every instance is serving a start: the note makes another as soon as it has taken one.
        // Another start may take that one first: then this one waits again.
        if (code == ERROR_PIPE_BUSY && !deadline.hasExpired() &&
            WaitNamedPipeW(path, std::max<DWORD>(waitTime(deadline), 1)))
            continue;
        d->error = QStringLiteral("cannot connect to %1: %2").arg(serverName, systemError(code));
        return false;
    }
}

bool ChannelConnection::isConnected() const
{
    return d->pipe.isOpen();
}

bool ChannelConnection::peerIsUser() const
{
    // A pipe's name is no proof of who made it: the process at the other end is asked.
    const qint64 peer = peerProgram();
    return peer != 0 && processIsCurrentUsers(DWORD(peer));
}

qint64 ChannelConnection::peerProgram() const
{
    if (!d->pipe.isOpen())
        return 0;
    ULONG peer = 0;
    const bool known = d->noteEnd ? GetNamedPipeClientProcessId(d->pipe.handle(), &peer)
                                  : GetNamedPipeServerProcessId(d->pipe.handle(), &peer);
    return known ? qint64(peer) : 0;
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
    d->readMore(); // room again under the limit
    return line;
}

bool ChannelConnection::waitForReadyRead(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (d->readLimit > 0 && d->in.size() >= d->readLimit) {
            d->error = QStringLiteral("more than %1 bytes without a line's end").arg(d->readLimit);
            return false;
        }
        d->readMore();
        if (d->peerGone || !d->pipe.isOpen()) {
            if (d->error.isEmpty())
                d->error = QStringLiteral("the connection is closed");
            return false;
        }
        const DWORD waited = WaitForSingleObject(d->pipe.readEvent(), waitTime(deadline));
        if (waited == WAIT_TIMEOUT) {
            d->error = QStringLiteral("no answer in time");
            return false;
        }
        if (waited != WAIT_OBJECT_0) {
            d->error = systemError(GetLastError());
            return false;
        }
        switch (d->pipe.finishRead(d->in)) {
        case OverlappedPipe::Progress::Done:
            return true;
        case OverlappedPipe::Progress::Ended:
            d->peerGone = true;
            d->error = d->pipe.error();
            return false;
        case OverlappedPipe::Progress::Pending:
            break;
        }
    }
}

bool ChannelConnection::writeAll(const QByteArray &bytes, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    if (d->pipe.startWrite(bytes) == OverlappedPipe::Progress::Ended) {
        d->error = d->pipe.error();
        return false;
    }
    for (;;) {
        const DWORD waited = WaitForSingleObject(d->pipe.writeEvent(), waitTime(deadline));
        if (waited != WAIT_OBJECT_0) {
            d->error = waited == WAIT_TIMEOUT ? QStringLiteral("the note takes nothing in")
                                              : systemError(GetLastError());
            d->pipe.cancelWrite();
            return false;
        }
        switch (d->pipe.finishWrite()) {
        case OverlappedPipe::Progress::Done:
            return true;
        case OverlappedPipe::Progress::Ended:
            d->error = d->pipe.error();
            return false;
        case OverlappedPipe::Progress::Pending:
            break;
        }
    }
}

void ChannelConnection::answer(const QByteArray &bytes)
{
    if (!d->pipe.isOpen() || d->closing)
        return;
    if (d->pipe.startWrite(bytes) == OverlappedPipe::Progress::Ended) {
        // The peer has gone: the pending read ends the connection.
        d->error = d->pipe.error();
        return;
    }
    if (d->writeDone)
        d->writeDone->setEnabled(true);
}

void ChannelConnection::answerAndClose(const QByteArray &bytes)
{
    if (!d->pipe.isOpen() || d->closing)
        return;
    answer(bytes);
    d->closing = true;
    d->in.clear();
    d->readMore();
    // Not closed from this end while the start may not have read the answer: it closes once it
    // has, which ends the read kept in flight. One that does not is let go after a while.
    QTimer::singleShot(kAnswerReadTimeout, this, [this] {
        if (!d->pipe.isOpen())
            return;
        d->pipe.close();
        emit disconnected();
    });
}

void ChannelConnection::waitUntilAnswerRead(const QDeadlineTimer &deadline)
{
    // A pipe's server end that closes under its peer may take with it what the peer has not read.
    while (d->closing && d->pipe.isOpen() && !d->peerGone) {
        d->readMore();
        const HANDLE events[] = {d->pipe.readEvent(), d->pipe.writeEvent()};
        const DWORD count = d->pipe.isWriting() ? 2 : 1;
        const DWORD waited = WaitForMultipleObjects(count, events, FALSE, waitTime(deadline));
        if (waited >= WAIT_OBJECT_0 + count)
            return; // the time is up, or the wait failed: the note ends anyway
        if (d->pipe.isWriting() && d->pipe.finishWrite() == OverlappedPipe::Progress::Ended)
            return;
        if (d->pipe.finishRead(d->in) == OverlappedPipe::Progress::Ended)
            d->peerGone = true;
        d->in.clear();
    }
}

void ChannelConnection::abort()
{
    if (d->readDone)
        d->readDone->setEnabled(false);
    if (d->writeDone)
        d->writeDone->setEnabled(false);
    d->pipe.close();
}

QString ChannelConnection::errorString() const
{
    return d->error;
}

ChannelListener::ChannelListener(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->owner = this;
    d->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    d->notifier = std::make_unique<QWinEventNotifier>(d->overlapped.hEvent);
    d->notifier->setEnabled(false);
    connect(d->notifier.get(), &QWinEventNotifier::activated, this,
            [this] { d->connectionCame(); });
    d->retry = new QTimer(this);
    d->retry->setSingleShot(true);
    d->retry->setInterval(kRetryInterval);
    connect(d->retry, &QTimer::timeout, this, [this] { d->listenAgain(); });
}

ChannelListener::~ChannelListener() = default;

ChannelListener::Private::~Private()
{
    // It stops waiting on the event before the event closes.
    notifier.reset();
    if (waiting != INVALID_HANDLE_VALUE) {
        DWORD transferred = 0;
        if (CancelIoEx(waiting, &overlapped))
            GetOverlappedResult(waiting, &overlapped, &transferred, TRUE);
        CloseHandle(waiting);
    }
    if (overlapped.hEvent)
        CloseHandle(overlapped.hEvent);
    LocalFree(security);
}

bool ChannelListener::listen(const QString &serverName)
{
    d->security = userOnlySecurityDescriptor();
    if (!d->security) {
        d->error = QStringLiteral("no access list for the user alone: %1")
                       .arg(systemError(GetLastError()));
        return false;
    }
    // A killed note's pipe went with it. A pipe of this name is another program's, which would
    // take the words meant for the note: the note takes a name nobody can guess instead, and
    // publishes it in its lock file, where starts look first.
    QString held;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        d->name = attempt == 0 ? serverName
                               : QStringLiteral("%1-%2")
                                     .arg(serverName)
                                     .arg(QRandomGenerator::system()->generate64(), 16, 16,
                                          QLatin1Char('0'));
        if (d->createInstance(FILE_FLAG_FIRST_PIPE_INSTANCE)) {
            if (!held.isEmpty())
                qCWarning(lcChannel).noquote()
                    << "the pipe" << held << "is held by another program: the note listens at"
                    << d->name;
            d->waitForClient();
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_ACCESS_DENIED && code != ERROR_PIPE_BUSY) {
            d->error = systemError(code);
            return false;
        }
        if (held.isEmpty())
            held = d->name;
    }
    d->error = QStringLiteral("%1 and %2 other names are held by other programs")
                   .arg(held)
                   .arg(kNameTries - 1);
    return false;
}

bool ChannelListener::Private::createInstance(DWORD firstFlag)
{
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    waiting = CreateNamedPipeW(reinterpret_cast<const wchar_t *>(name.utf16()),
                               PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | firstFlag,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT |
                                   PIPE_REJECT_REMOTE_CLIENTS,
                               PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, &attributes);
    return waiting != INVALID_HANDLE_VALUE;
}

bool ChannelListener::Private::listenAgain()
{
    if (waiting != INVALID_HANDLE_VALUE || pending.size() >= kAcceptedAhead)
        return true;
    if (!createInstance(0)) {
        failed(QStringLiteral("cannot make another instance of the pipe %1").arg(name),
               GetLastError());
        return false;
    }
    waitForClient();
    return true;
}

void ChannelListener::Private::waitForClient()
{
    ResetEvent(overlapped.hEvent);
    if (ConnectNamedPipe(waiting, &overlapped)) {
        take();
        return;
    }
    switch (const DWORD code = GetLastError()) {
    case ERROR_IO_PENDING:
        notifier->setEnabled(true);
        return;
    case ERROR_PIPE_CONNECTED: // a start came between the instance and the wait
        take();
        return;
    default:
        dropWaiting(code);
    }
}

void ChannelListener::Private::connectionCame()
{
    if (waiting == INVALID_HANDLE_VALUE)
        return;
    DWORD transferred = 0;
    if (GetOverlappedResult(waiting, &overlapped, &transferred, FALSE)) {
        take();
        return;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_IO_INCOMPLETE)
        return; // not yet: the notifier comes again
    dropWaiting(code);
}

void ChannelListener::Private::take()
{
    notifier->setEnabled(false);
    ResetEvent(overlapped.hEvent);
    auto accepted = std::make_unique<ChannelConnection::Private>();
    accepted->pipe.reset(std::exchange(waiting, INVALID_HANDLE_VALUE));
    accepted->noteEnd = true;
    pending.push_back(std::move(accepted));
    listenAgain();
    // Said from the event loop, as a socket's listener says it: a start that connected while
    // listen() ran is heard once the caller has connected to the signal. Said at once, it went
    // unheard, and four such filled the queue: no instance was made for any later start.
    QTimer::singleShot(0, owner, [listener = owner] { emit listener->newConnection(); });
}

void ChannelListener::Private::dropWaiting(DWORD code)
{
    notifier->setEnabled(false);
    ResetEvent(overlapped.hEvent);
    CloseHandle(std::exchange(waiting, INVALID_HANDLE_VALUE));
    // A start that came and went before it was taken: the next is waited for at once, and only
    // a failure of the pipe itself makes the note rest.
    if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE) {
        QTimer::singleShot(0, owner, [this] { listenAgain(); });
        return;
    }
    failed(QStringLiteral("cannot wait for a start at %1").arg(name), code);
}

void ChannelListener::Private::failed(const QString &what, DWORD code)
{
    qCWarning(lcChannel).noquote() << what + QStringLiteral(": ") + systemError(code);
    retry->start();
}

QString ChannelListener::fullServerName() const
{
    return d->name;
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
    d->listenAgain();
    return new ChannelConnection(std::move(accepted));
}
