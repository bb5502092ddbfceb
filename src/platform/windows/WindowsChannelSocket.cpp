// SPDX-License-Identifier: MIT
#include "../ChannelSocket.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

// On Windows the channel is Qt's named pipe: the system has no lighter road the event loop can
// watch, and a pipe made with UserAccessOption admits this user only.

struct ChannelConnection::Private {
    QLocalSocket *socket = nullptr; // a child of the connection
    QString error;
    bool closing = false;
};

struct ChannelListener::Private {
    QLocalServer *server = nullptr; // a child of the listener
    QString error;
};

namespace
{
// How long a start waits for the pipe to take it: a local pipe is there at once or not at all.
constexpr int kConnectTimeout = 1000;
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
    if (d->socket->waitForConnected(kConnectTimeout))
        return true;
    d->error = QStringLiteral("cannot connect to %1: %2").arg(serverName, d->socket->errorString());
    return false;
}

bool ChannelConnection::isConnected() const
{
    return d->socket->state() == QLocalSocket::ConnectedState;
}

bool ChannelConnection::peerIsUser() const
{
    return isConnected(); // the pipe admits no one else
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
    // Closes once the answer is out; disconnected() follows.
    d->socket->disconnectFromServer();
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
    d->server = new QLocalServer(this);
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(d->server, &QLocalServer::newConnection, this, &ChannelListener::newConnection);
}

ChannelListener::~ChannelListener() = default;

bool ChannelListener::listen(const QString &serverName)
{
    QLocalServer::removeServer(serverName);
    if (d->server->listen(serverName))
        return true;
    d->error = d->server->errorString();
    return false;
}

QString ChannelListener::fullServerName() const
{
    return d->server->fullServerName();
}

QString ChannelListener::errorString() const
{
    return d->error;
}

ChannelConnection *ChannelListener::nextPendingConnection()
{
    QLocalSocket *socket = d->server->nextPendingConnection();
    if (!socket)
        return nullptr;
    auto accepted = std::make_unique<ChannelConnection::Private>();
    accepted->socket = socket;
    return new ChannelConnection(std::move(accepted));
}
