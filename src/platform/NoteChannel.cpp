#include "NoteChannel.h"

#include "ChannelPlace.h"
#include "core/NoteIdentity.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcChannel, "pinlet.channel")

namespace
{
// More clients at once than anyone needs: the rest are turned away at once.
constexpr int kMaxClients = 8;
// A close waits for the note's save, which a large file on a slow disk makes long.
constexpr int kCloseTimeout = 30000;
// After its answer a closing note only ends: its lock goes as its program does.
constexpr int kEndTimeout = 10000;
// The longest answer a start reads: a reason may name a long path.
constexpr qint64 kMaxAnswer = 8192;

// What the lock's holder tells about its channel, one line in the lock file.
const QByteArray kListensAt = QByteArrayLiteral("socket ");
const QByteArray kNoChannel = QByteArrayLiteral("none ");

int remaining(const QDeadlineTimer &deadline)
{
    return int(std::clamp(deadline.remainingTime(), qint64(1), qint64(kCloseTimeout)));
}
} // namespace

NoteChannel::NoteChannel(const QString &settingsPath, QObject *parent)
    : QObject(parent), m_settingsPath(settingsPath)
{
}

NoteChannel::~NoteChannel() = default;

void NoteChannel::tell(const QByteArray &what)
{
    // Written only when it changes: on one machine that is once, so a sync tool that shares the
    // folder with another has nothing new to carry (it would replace the file, and with it the
    // file the running note holds its lock on).
    if (m_lock->told() != what)
        m_lock->tell(what);
}

NoteChannel::Claim NoteChannel::claim()
{
    m_error.clear();
    if (!m_lock) {
        m_lock = openNoteLock(m_settingsPath, true, &m_error);
        if (!m_lock) {
            qCWarning(lcChannel, "no lock for %s: %s", qPrintable(m_settingsPath),
                      qPrintable(m_error));
            return Claim::Unavailable;
        }
    }
    switch (m_lock->take(&m_error)) {
    case NoteLock::Take::Held:
        return Claim::Running;
    case NoteLock::Take::Failed:
        qCWarning(lcChannel, "%s", qPrintable(m_error));
        m_lock.reset();
        return Claim::Unavailable;
    case NoteLock::Take::Taken:
        break;
    }
    const QString name = channelServerName(noteChannelName(m_lock->identity()), &m_error);
    if (name.isEmpty()) {
        tell(kNoChannel + m_error.toUtf8() + '\n');
        qCWarning(lcChannel, "no place for a channel: %s", qPrintable(m_error));
        return Claim::Alone;
    }
    // We hold the lock, so a socket of that name is a killed note's: listen() replaces it.
    auto listener = std::make_unique<ChannelListener>();
    if (!listener->listen(name)) {
        const QString problem = channelFolderProblem(name);
        m_error = QStringLiteral("cannot listen at %1: %2")
                      .arg(name, problem.isEmpty() ? listener->errorString() : problem);
        qCWarning(lcChannel, "%s", qPrintable(m_error));
        tell(kNoChannel + m_error.toUtf8() + '\n');
        return Claim::Alone;
    }
    m_listener = std::move(listener);
    connect(m_listener.get(), &ChannelListener::newConnection, this, &NoteChannel::acceptClients);
    tell(kListensAt + QFile::encodeName(m_listener->fullServerName()) + '\n');
    return Claim::Ours;
}

void NoteChannel::acceptClients()
{
    while (ChannelConnection *client = m_listener->nextPendingConnection()) {
        client->setParent(this);
        // A crowd of clients that say nothing must not lock the next start out: the oldest goes.
        m_clients.removeAll(nullptr);
        if (m_clients.size() >= kMaxClients) {
            ChannelConnection *oldest = m_clients.takeFirst();
            m_closeWaiters.removeAll(oldest);
            oldest->abort();
            oldest->deleteLater();
        }
        m_clients.append(client);
        client->setReadLimit(maxLine + 1);
        connect(client, &ChannelConnection::disconnected, client, &QObject::deleteLater);
        connect(client, &ChannelConnection::readyRead, this,
                [this, client] { readClient(client); });
        // A client that says nothing in time is let go.
        auto *idle = new QTimer(client);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, client, [client] {
            client->abort();
            client->deleteLater();
        });
        idle->start(m_idleTimeout);
        if (client->bytesAvailable() > 0)
            readClient(client);
    }
}

void NoteChannel::readClient(ChannelConnection *client)
{
    if (!client->isConnected() || m_closeWaiters.contains(client))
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
    if (command == NoteCommand::Close) {
        // Answered once the close has saved, or has failed to; the client waits till then.
        if (auto *idle = client->findChild<QTimer *>())
            idle->stop();
        m_closeWaiters.append(client);
        QTimer::singleShot(0, this, [this] {
            emit commandReceived(NoteCommand::Close);
            answerClose({NoteAnswer::Kind::Failed,
                         QStringLiteral("a close of the note is already under way")});
        });
        return;
    }
    const bool known = command || line == notePingWord();
    client->answerAndClose(
        noteAnswerLine({known ? NoteAnswer::Kind::Done : NoteAnswer::Kind::Unknown, {}}));
    if (command) {
        const NoteCommand what = *command;
        QTimer::singleShot(0, this, [this, what] { emit commandReceived(what); });
    }
}

void NoteChannel::answerClose(const NoteAnswer &answer)
{
    const auto waiters = std::exchange(m_closeWaiters, {});
    for (const QPointer<ChannelConnection> &client : waiters) {
        if (client)
            client->answerAndClose(noteAnswerLine(answer));
    }
}

void NoteChannel::closeDone()
{
    answerClose({NoteAnswer::Kind::Done, {}});
}

void NoteChannel::closeFailed(const QString &reason)
{
    answerClose({NoteAnswer::Kind::Failed, reason});
}

NoteChannel::Sent NoteChannel::fail(Sent how, const QString &reason)
{
    m_error = reason;
    return how;
}

NoteChannel::Sent NoteChannel::send(NoteCommand command)
{
    const Sent sent = ask(noteCommandWord(command),
                          command == NoteCommand::Close ? kCloseTimeout : m_answerTimeout);
    if (sent != Sent::Done || command != NoteCommand::Close)
        return sent;
    // Saved: done once the note's program has ended, which frees its lock.
    const QDeadlineTimer deadline(kEndTimeout);
    while (m_lock && m_lock->heldElsewhere()) {
        if (deadline.hasExpired())
            return fail(Sent::Unreachable, QStringLiteral("the note saved but has not ended"));
        QThread::msleep(20);
    }
    return Sent::Done;
}

NoteChannel::Sent NoteChannel::ping()
{
    return ask(notePingWord(), m_answerTimeout);
}

NoteChannel::Sent NoteChannel::ask(const QByteArray &word, int answerTimeout)
{
    m_error.clear();
    if (!m_lock) {
        m_lock = openNoteLock(m_settingsPath, false, &m_error);
        if (!m_lock)
            return m_error.isEmpty() ? Sent::NoNote : Sent::Unreachable;
    }
    // A note that has just started holds its lock a moment before it listens.
    const QDeadlineTimer deadline(m_answerTimeout);
    ChannelConnection socket;
    socket.setReadLimit(kMaxAnswer + 1);
    QString server;
    for (;;) {
        if (!m_lock->heldElsewhere())
            return Sent::NoNote;
        const QByteArray told = m_lock->told();
        if (told.startsWith(kNoChannel))
            return fail(Sent::NoChannel,
                        QStringLiteral("the note runs without a channel: %1")
                            .arg(QString::fromUtf8(told.mid(kNoChannel.size()).trimmed())));
        // Where the note said it listens (also from a shell with another runtime folder), else
        // where its name leads, for a lock file the note could not write.
        server.clear();
        if (told.startsWith(kListensAt) && told.endsWith('\n'))
            server = QFile::decodeName(told.mid(kListensAt.size()).chopped(1));
        else if (told.isEmpty())
            server = channelServerName(noteChannelName(m_lock->identity()), &m_error);
        if (!server.isEmpty()) {
            if (socket.connectTo(server))
                break;
            m_error = socket.errorString();
        }
        if (deadline.hasExpired())
            return fail(Sent::Unreachable,
                        QStringLiteral("the note did not answer within %1 s%2")
                            .arg(m_answerTimeout / 1000)
                            .arg(m_error.isEmpty() ? QString() : QStringLiteral(": ") + m_error));
        QThread::msleep(20);
    }
    if (!socket.peerIsUser())
        return fail(Sent::Unreachable,
                    QStringLiteral("the note's socket %1 is another user's").arg(server));
    const QDeadlineTimer answerDeadline(answerTimeout);
    if (!socket.writeAll(word + '\n', remaining(answerDeadline)))
        return fail(Sent::Unreachable, socket.errorString());
    while (!socket.canReadLine()) {
        if (answerDeadline.hasExpired() || socket.bytesAvailable() > kMaxAnswer ||
            !socket.waitForReadyRead(remaining(answerDeadline)))
            return fail(Sent::Unreachable,
                        QStringLiteral("the note did not answer: %1").arg(socket.errorString()));
    }
    const auto answer = noteAnswerFromLine(socket.readLine(kMaxAnswer));
    if (!answer || answer->kind == NoteAnswer::Kind::Unknown)
        return fail(
            Sent::Unreachable,
            QStringLiteral("the note did not understand \"%1\"").arg(QString::fromUtf8(word)));
    if (answer->kind == NoteAnswer::Kind::Failed)
        return fail(Sent::Failed, answer->reason);
    return Sent::Done;
}
