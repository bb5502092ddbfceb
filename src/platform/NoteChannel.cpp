#include "NoteChannel.h"

#include "ChannelPlace.h"
#include "core/NoteIdentity.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

namespace
{
// More clients at once than anyone needs: the rest are turned away at once.
constexpr int kMaxClients = 8;
} // namespace

NoteChannel::NoteChannel(const QString &settingsPath, QObject *parent) : QObject(parent)
{
    if (const auto place = channelPlace(noteChannelName(settingsPath)))
        m_place = std::make_unique<ChannelPlace>(*place);
}

NoteChannel::~NoteChannel() = default;

NoteChannel::Claim NoteChannel::claim()
{
    if (!m_place)
        return Claim::Unavailable;
    auto lock = std::make_unique<QLockFile>(m_place->lockPath);
    // A running note holds its lock however long it runs; one whose program is gone is stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? Claim::Running : Claim::Unavailable;
    m_lock = std::move(lock);
    // We hold the lock, so a socket of that name is a killed note's.
    QLocalServer::removeServer(m_place->serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &NoteChannel::acceptClients);
    if (!m_server->listen(m_place->serverName))
        qWarning("Pinlet: no channel for other starts: %s", qPrintable(m_server->errorString()));
    return Claim::Ours;
}

void NoteChannel::acceptClients()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        // A crowd of clients that say nothing must not lock the next start out: the oldest goes.
        m_clients.removeAll(nullptr);
        if (m_clients.size() >= kMaxClients) {
            QLocalSocket *oldest = m_clients.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        m_clients.append(client);
        client->setReadBufferSize(maxLine + 1);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readClient(client); });
        // A client that says nothing in time is let go.
        QTimer::singleShot(m_idleTimeout, client, [client] {
            client->abort();
            client->deleteLater();
        });
        if (client->bytesAvailable() > 0)
            readClient(client);
    }
}

void NoteChannel::readClient(QLocalSocket *client)
{
    if (client->state() != QLocalSocket::ConnectedState)
        return;
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= maxLine) {
            client->abort();
            client->deleteLater();
        }
        return;
    }
    const QByteArray line = client->readLine(maxLine + 1).trimmed();
    const auto command = noteCommandFromWord(line);
    client->write(command ? "ok\n" : "unknown\n");
    client->flush();
    client->disconnectFromServer();
    if (command) {
        const NoteCommand what = *command;
        QTimer::singleShot(0, this, [this, what] { emit commandReceived(what); });
    }
}

bool NoteChannel::noteRuns() const
{
    QLockFile probe(m_place->lockPath);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return true;
}

NoteChannel::Sent NoteChannel::send(NoteCommand command)
{
    if (!m_place)
        return Sent::Unreachable;
    // A note that has just started holds its lock a moment before it listens.
    const QDeadlineTimer deadline(3000);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_place->serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (!noteRuns())
            return Sent::NoNote;
        if (deadline.hasExpired())
            return Sent::Unreachable;
        QThread::msleep(20);
    }
    socket.write(noteCommandWord(command) + '\n');
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return Sent::Unreachable;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return Sent::Unreachable;
    }
    return socket.readLine(maxLine).trimmed() == "ok" ? Sent::Done : Sent::Unreachable;
}
