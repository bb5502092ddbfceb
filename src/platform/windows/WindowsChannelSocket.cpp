// SPDX-License-Identifier: MIT
#include "../ChannelSocket.h"

#include "../SystemError.h"
#include "WindowsUser.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>
#include <QWinEventNotifier>

#include <algorithm>
#include <deque>

#include <windows.h>

// On Windows the channel is a named pipe. The note makes it itself rather than through
// QLocalServer: the pipe's first instance must say so (FILE_FLAG_FIRST_PIPE_INSTANCE), or a
// program that made a pipe of that name before the note would take the starts' words and the
// note would never hear them; and its access list admits the user alone. Each connection, once
// made, is Qt's QLocalSocket on the pipe's handle, on both ends.

struct ChannelConnection::Private {
    QLocalSocket *socket = nullptr; // a child of the connection
    QString error;
    bool closing = false;
};

struct ChannelListener::Private {
    ~Private();
    // Makes the next instance of the pipe and waits, without blocking, for a start to connect.
    bool listenAgain();
    bool createInstance(DWORD firstFlag);
    void waitForClient();
    void accept();
    void failed(const QString &what, DWORD code);

    ChannelListener *owner = nullptr;
    QString name;
    QString error;
    PSECURITY_DESCRIPTOR security = nullptr;
    HANDLE waiting = INVALID_HANDLE_VALUE; // the instance the next start connects to
    OVERLAPPED overlapped{};
    QWinEventNotifier *notifier = nullptr;   // a child of the listener
    QTimer *retry = nullptr;                 // a child of the listener
    std::deque<ChannelConnection *> pending; // children of the listener until taken
};

namespace
{
// How long a start waits for the pipe to take it: a local pipe is there at once or not at all.
constexpr int kConnectTimeout = 1000;
// Connections accepted before the note takes them; further starts wait for an instance.
constexpr size_t kAcceptedAhead = 4;
// How many names the note tries when others hold its own.
constexpr int kNameTries = 4;
// How long the note keeps a connection open for a start to read its answer.
constexpr int kAnswerReadTimeout = 2000;
// How long the listener rests after a failure before it makes an instance again.
constexpr int kRetryInterval = 1000;
constexpr DWORD kBufferSize = 4096;
} // namespace

ChannelConnection::ChannelConnection(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->socket = new QLocalSocket(this);
}

ChannelConnection::ChannelConnection(std::unique_ptr<Private> accepted, QObject *parent)
    : QObject(parent), d(std::move(accepted))
{
    d->socket->setParent(this);
    connect(d->socket, &QLocalSocket::readyRead, this, &ChannelConnection::readyRead);
    connect(d->socket, &QLocalSocket::disconnected, this, &ChannelConnection::disconnected);
}

ChannelConnection::~ChannelConnection() = default;

bool ChannelConnection::connectTo(const QString &serverName)
{
    d->socket->abort();
    d->socket->connectToServer(serverName);
    if (d->socket->waitForConnected(kConnectTimeout)) {
        // A start has the right to the foreground (the user just started it) and hands it to the
        // note, which shows itself at a --show or a second start (platform/Foreground.h).
        ULONG note = 0;
        if (GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(d->socket->socketDescriptor()),
                                        &note))
            AllowSetForegroundWindow(note);
        return true;
    }
    d->error = QStringLiteral("cannot connect to %1: %2").arg(serverName, d->socket->errorString());
    return false;
}

bool ChannelConnection::isConnected() const
{
    return d->socket->state() == QLocalSocket::ConnectedState;
}

bool ChannelConnection::peerIsUser() const
{
    // A pipe's name is no proof of who made it: the process at the other end is asked.
    const qint64 peer = peerProgram();
    return peer != 0 && processIsCurrentUsers(DWORD(peer));
}

qint64 ChannelConnection::peerProgram() const
{
    if (!isConnected())
        return 0;
    const auto pipe = reinterpret_cast<HANDLE>(d->socket->socketDescriptor());
    ULONG peer = 0;
    if (!GetNamedPipeServerProcessId(pipe, &peer))
        return 0;
    // The note's end of a connection: the peer is the client.
    if (peer == GetCurrentProcessId() && !GetNamedPipeClientProcessId(pipe, &peer))
        return 0;
    return peer;
}

void ChannelConnection::setReadLimit(qint64 limit)
{
    d->socket->setReadBufferSize(limit);
}

qint64 ChannelConnection::bytesAvailable() const
{
    return d->socket->bytesAvailable();
}

bool ChannelConnection::canReadLine() const
{
    return d->socket->canReadLine();
}

QByteArray ChannelConnection::readLine(qint64 maxSize)
{
    return d->socket->readLine(maxSize);
}

bool ChannelConnection::waitForReadyRead(int milliseconds)
{
    if (d->socket->waitForReadyRead(milliseconds))
        return true;
    // The note writes its answer and closes its end at once: the pipe's close can be seen before
    // the answer that came with it, which is then already here to be read.
    if (d->socket->canReadLine())
        return true;
    d->error = d->socket->errorString();
    return false;
}

bool ChannelConnection::writeAll(const QByteArray &bytes, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    d->socket->write(bytes);
    while (d->socket->bytesToWrite() > 0) {
        if (d->socket->waitForBytesWritten(int(deadline.remainingTime())))
            continue;
        // Qt's pipe can finish a write before the wait begins and then say false with no error:
        // what counts is whether bytes are left, on a pipe that is still open.
        if (d->socket->bytesToWrite() == 0)
            break;
        if (deadline.hasExpired() || d->socket->state() != QLocalSocket::ConnectedState) {
            d->error = d->socket->errorString();
            return false;
        }
    }
    return true;
}

void ChannelConnection::answer(const QByteArray &bytes)
{
    if (!isConnected() || d->closing)
        return;
    d->socket->write(bytes);
    d->socket->flush();
}

void ChannelConnection::answerAndClose(const QByteArray &bytes)
{
    if (!isConnected() || d->closing)
        return;
    d->closing = true;
    d->socket->write(bytes);
    d->socket->flush();
    // Not closed from this end while the start may not have read the answer: Qt closes a pipe
    // with DisconnectNamedPipe, which throws away what the other end has not read, and the start
    // would hear nothing from a note that did what it asked. The start closes once it has read;
    // one that does not is let go after a while.
    QLocalSocket *socket = d->socket;
    QTimer::singleShot(kAnswerReadTimeout, socket, [socket] { socket->abort(); });
}

void ChannelConnection::waitUntilAnswerRead(const QDeadlineTimer &deadline)
{
    if (!d->closing || !isConnected())
        return;
    d->socket->flush();
    d->socket->waitForDisconnected(int(std::max<qint64>(deadline.remainingTime(), 0)));
}

void ChannelConnection::abort()
{
    d->socket->abort();
}

QString ChannelConnection::errorString() const
{
    return d->error;
}

ChannelListener::ChannelListener(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->owner = this;
    d->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    d->notifier = new QWinEventNotifier(d->overlapped.hEvent, this);
    d->notifier->setEnabled(false);
    connect(d->notifier, &QWinEventNotifier::activated, this, [this] { d->accept(); });
    d->retry = new QTimer(this);
    d->retry->setSingleShot(true);
    d->retry->setInterval(kRetryInterval);
    connect(d->retry, &QTimer::timeout, this, [this] { d->listenAgain(); });
}

ChannelListener::~ChannelListener() = default;

ChannelListener::Private::~Private()
{
    if (waiting != INVALID_HANDLE_VALUE) {
        DWORD transferred = 0;
        if (CancelIoEx(waiting, &overlapped))
            GetOverlappedResult(waiting, &overlapped, &transferred, TRUE);
        CloseHandle(waiting);
    }
    // The notifier, a child of the listener, is gone before this.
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
        accept();
        return;
    }
    switch (const DWORD code = GetLastError()) {
    case ERROR_IO_PENDING:
        notifier->setEnabled(true);
        return;
    case ERROR_PIPE_CONNECTED: // a start came between the instance and the wait
        SetEvent(overlapped.hEvent);
        accept();
        return;
    default:
        CloseHandle(waiting);
        waiting = INVALID_HANDLE_VALUE;
        failed(QStringLiteral("cannot wait for a start at %1").arg(name), code);
    }
}

void ChannelListener::Private::accept()
{
    if (waiting == INVALID_HANDLE_VALUE)
        return;
    DWORD transferred = 0;
    const bool connected = GetOverlappedResult(waiting, &overlapped, &transferred, FALSE) ||
                           GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && GetLastError() == ERROR_IO_INCOMPLETE)
        return; // not yet: the notifier comes again
    const DWORD code = GetLastError();
    ResetEvent(overlapped.hEvent);
    notifier->setEnabled(false);
    HANDLE pipe = std::exchange(waiting, INVALID_HANDLE_VALUE);
    if (!connected) {
        CloseHandle(pipe);
        failed(QStringLiteral("a start could not connect at %1").arg(name), code);
        return;
    }
    auto *socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(reinterpret_cast<qintptr>(pipe))) {
        delete socket;
        CloseHandle(pipe);
        failed(QStringLiteral("cannot take a connection at %1").arg(name), ERROR_SUCCESS);
        return;
    }
    auto accepted = std::make_unique<ChannelConnection::Private>();
    accepted->socket = socket;
    pending.push_back(new ChannelConnection(std::move(accepted), owner));
    listenAgain();
    emit owner->newConnection();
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
    ChannelConnection *connection = d->pending.front();
    d->pending.pop_front();
    connection->setParent(nullptr);
    d->listenAgain();
    return connection;
}
