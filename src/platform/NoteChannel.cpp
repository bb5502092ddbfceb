// SPDX-License-Identifier: MIT
#include "NoteChannel.h"

#include "ChannelPlace.h"
#include "NoteLock.h"
#include "core/NoteIdentity.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcChannel, "pinlet.channel")

namespace
{
// Clients served at once; the rest wait in the socket's queue for their turn (a silent one is let
// go after the idle time, so the wait is bounded).
constexpr int kMaxClients = 8;
// A close the note has begun waits for the note's save, which a large file on a slow disk makes
// long.
constexpr int kCloseTimeout = 30000;
// How long a note that ends waits for the starts it has answered to read their answers.
constexpr int kAnswersReadTimeout = 1000;
// After its answer a closing note only ends: its lock goes as its program does.
constexpr int kEndTimeout = 10000;
// A note that holds its lock but has not yet said where it listens is starting (its display is
// being opened): it is waited for this long.
constexpr int kStartingTimeout = 10000;
// How long a client may stay silent before a client waiting behind it is let in in its place.
constexpr int kSilentGrace = 250;
// How often the running note looks for its lock file's place where it cannot watch it, or while
// the lock cannot be had there.
constexpr int kLockRecheckInterval = 2000;
// How long a watched folder rests after a change before the lock file is looked at: a folder
// being deleted (the lock file, then the folder) or a file being replaced is done by then, and a
// lock file put back in the middle would keep the user's delete from finishing.
constexpr int kLockPlaceSettle = 300;
// The longest answer a start reads: a reason may name a long path.
constexpr qint64 kMaxAnswer = 8192;

// What the lock's holder publishes in the lock file: where its channel listens
// ("socket \\.\pipe\pinlet-...") and which program it is ("process 4242"), a line each; or why
// it has no channel ("none <reason>"). A note of an earlier version wrote the first line alone,
// and read a first line that does not end the file as an address it cannot reach: it then
// tries the name the settings file leads to, where every note listens unless someone else holds
// that name.
const QByteArray kListensAt = QByteArrayLiteral("socket ");
const QByteArray kProgram = QByteArrayLiteral("process ");
const QByteArray kNoChannel = QByteArrayLiteral("none ");

struct Published {
    QByteArray server;  // where the note listens; empty where it did not say
    qint64 program = 0; // the note's program; 0 where it did not say
};

// Only whole lines count: a note may be writing the file.
Published readPublished(const QByteArray &text)
{
    Published published;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (i == 0 && line.startsWith(kListensAt))
            published.server = line.mid(kListensAt.size());
        else if (line.startsWith(kProgram))
            published.program = std::max(line.mid(kProgram.size()).toLongLong(), qint64(0));
    }
    return published;
}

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

void NoteChannel::publish(const QByteArray &address)
{
    // Written only when it changes: on one machine that is once, so a sync tool that shares the
    // folder with another has nothing new to carry (it would replace the file, and with it the
    // file the running note holds its lock on).
    if (m_lock->publishedAddress() != address)
        m_lock->publishAddress(address);
}

QString NoteChannel::lockNotice() const
{
    return m_lock ? m_lock->notice() : QString();
}

NoteChannel::Claim NoteChannel::claim()
{
    const Claim taken = takeLock();
    return taken == Claim::Ours ? listen() : taken;
}

NoteChannel::Claim NoteChannel::takeLock()
{
    m_error.clear();
    if (!m_lock) {
        m_lock = openNoteLock(m_settingsPath, true, m_error);
        if (!m_lock) {
            qCWarning(lcChannel, "no lock for %s: %s", qPrintable(m_settingsPath),
                      qPrintable(m_error));
            return Claim::Unavailable;
        }
    }
    switch (m_lock->take(m_error)) {
    case NoteLock::Take::Held:
        return Claim::Running;
    case NoteLock::Take::Failed:
        qCWarning(lcChannel, "%s", qPrintable(m_error));
        m_lock.reset();
        return Claim::Unavailable;
    case NoteLock::Take::Taken:
        break;
    }
    // An earlier note's word that it had no channel is not this one's: until this note listens,
    // starts see nothing published and wait for it, or see it end.
    if (m_lock->publishedAddress().startsWith(kNoChannel))
        m_lock->publishAddress({});
    return Claim::Ours;
}

NoteChannel::Claim NoteChannel::listen()
{
    m_error.clear();
    watchLockPlace();

    const QString name = channelServerName(noteChannelName(m_lock->identity()), m_error);
    if (name.isEmpty()) {
        publish(kNoChannel + m_error.toUtf8() + '\n');
        qCWarning(lcChannel, "no place for a channel: %s", qPrintable(m_error));
        return Claim::OursWithoutChannel;
    }
    // We hold the lock, so a socket of that name is a killed note's: listen() replaces it.
    auto listener = std::make_unique<ChannelListener>();
    if (!listener->listen(name)) {
        const QString problem = channelFolderProblem(name);
        m_error = QStringLiteral("cannot listen at %1: %2")
                      .arg(name, problem.isEmpty() ? listener->errorString() : problem);
        qCWarning(lcChannel, "%s", qPrintable(m_error));
        publish(kNoChannel + m_error.toUtf8() + '\n');
        return Claim::OursWithoutChannel;
    }
    m_listener = std::move(listener);
    connect(m_listener.get(), &ChannelListener::newConnection, this, &NoteChannel::acceptClients);
    publish(kListensAt + QFile::encodeName(m_listener->fullServerName()) + '\n' + kProgram +
            QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    return Claim::Ours;
}

void NoteChannel::closeChannel()
{
    // A start told that the note closed hears it before the note ends: a moment at most for all.
    const QDeadlineTimer answersRead(kAnswersReadTimeout);
    for (ChannelConnection *client : findChildren<ChannelConnection *>())
        client->waitUntilAnswerRead(answersRead);
    m_listener.reset();
    m_clients.clear();
    m_closeWaiters.clear();
    qDeleteAll(findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

void NoteChannel::watchLockPlace()
{
    // The lock file can be deleted by hand, or the settings file linked elsewhere, while the note
    // runs: it is taken again where the next start looks, so that no second note starts. The
    // folders are watched rather than looked at now and then, so that a note at rest never wakes.
    const QStringList places = m_lock->placesToWatch();
    if (places.isEmpty())
        return;
    m_lockPlaceWatcher = new QFileSystemWatcher(this);
    const QStringList unwatched = m_lockPlaceWatcher->addPaths(places);
    m_lockPlaceSettled = new QTimer(this);
    m_lockPlaceSettled->setSingleShot(true);
    m_lockPlaceSettled->setInterval(kLockPlaceSettle);
    connect(m_lockPlaceSettled, &QTimer::timeout, this, &NoteChannel::keepLockInPlace);
    connect(m_lockPlaceWatcher, &QFileSystemWatcher::directoryChanged, m_lockPlaceSettled,
            qOverload<>(&QTimer::start));
    m_lockRecheck = new QTimer(this);
    m_lockRecheck->setInterval(kLockRecheckInterval);
    connect(m_lockRecheck, &QTimer::timeout, this, &NoteChannel::keepLockInPlace);
    if (!unwatched.isEmpty()) {
        qCWarning(lcChannel, "cannot watch %s for the lock file: it is looked at every %d s",
                  qPrintable(unwatched.join(QStringLiteral(", "))), kLockRecheckInterval / 1000);
        m_lockRecheck->start();
    }
}

void NoteChannel::keepLockInPlace()
{
    using Kept = NoteLock::Kept::Outcome;
    const NoteLock::Kept kept = m_lock->keepInPlace();
    if (!kept.notice.isEmpty())
        qCWarning(lcChannel, "%s", qPrintable(kept.notice));
    // A folder watched may have been deleted or made anew: the watch follows the places again.
    const QStringList places = m_lock->placesToWatch();
    const QStringList watched = m_lockPlaceWatcher->directories();
    if (watched != places) {
        if (!watched.isEmpty())
            m_lockPlaceWatcher->removePaths(watched);
        m_lockPlaceWatcher->addPaths(places);
    }
    const bool allWatched = m_lockPlaceWatcher->directories().size() == places.size();
    switch (kept.outcome) {
    case Kept::TakenByAnotherNote:
        // The newer note holds the lock every later start and command finds: this one hands over
        // to it (saving what it has) rather than run on beside it for good.
        m_lockRecheck->stop();
        emit anotherNoteTookOver();
        return;
    case Kept::Lost:
        // Tried again at a pace until the lock can be had where starts look for it.
        if (!m_lockRecheck->isActive())
            m_lockRecheck->start();
        return;
    case Kept::InPlace:
    case Kept::TakenAgain:
        if (allWatched)
            m_lockRecheck->stop();
        else if (!m_lockRecheck->isActive())
            m_lockRecheck->start();
        return;
    }
}

void NoteChannel::acceptClients()
{
    for (;;) {
        m_clients.removeAll(nullptr);
        if (m_clients.size() >= kMaxClients && !letSilentClientGo())
            return;
        ChannelConnection *client = m_listener->nextPendingConnection();
        if (!client)
            return;
        client->setParent(this);
        m_clients.append(client);
        m_connectedAt.insert(client, QDeadlineTimer(kSilentGrace));
        // Its place goes to the next one waiting.
        connect(client, &QObject::destroyed, this, [this, client] {
            m_connectedAt.remove(client);
            QTimer::singleShot(0, this, &NoteChannel::acceptClients);
        });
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

bool NoteChannel::letSilentClientGo()
{
    // A start says its word the moment it is connected: a client that has said nothing for a
    // while makes room for the next one, which is never a start that has spoken. The others wait.
    const auto clients = m_clients;
    for (ChannelConnection *client : clients) {
        if (m_connectedAt.value(client).hasExpired()) {
            m_clients.removeAll(client);
            client->abort();
            client->deleteLater();
            return true;
        }
    }
    if (!m_recheckPlanned) {
        m_recheckPlanned = true;
        QTimer::singleShot(kSilentGrace, this, [this] {
            m_recheckPlanned = false;
            acceptClients();
        });
    }
    return false;
}

void NoteChannel::readClient(ChannelConnection *client)
{
    if (!client->isConnected() || m_closeWaiters.contains(client))
        return;
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= maxLine) {
            m_clients.removeAll(client);
            client->abort();
            client->deleteLater();
        }
        return;
    }
    const QByteArray line = client->readLine(maxLine + 1).trimmed();
    const auto command = noteCommandFromWord(line);
    if (command == NoteCommand::Close) {
        // Answered at once that the close is begun, and again once it has saved, or has failed
        // to; the client waits till then, out of the count of those served, so that no crowd can
        // push it out.
        if (auto *idle = client->findChild<QTimer *>())
            idle->stop();
        client->answer(noteAnswerLine({NoteAnswer::Kind::Closing, {}}));
        m_clients.removeAll(client);
        m_closeWaiters.append(client);
        QTimer::singleShot(0, this, &NoteChannel::acceptClients);
        QTimer::singleShot(0, this, [this] {
            emit commandReceived(NoteCommand::Close);
            answerClose({NoteAnswer::Kind::Failed,
                         QStringLiteral("a close of the note is already under way")});
        });
        return;
    }
    const bool known = command || line == notePingWord();
    // Answered: its place goes to the next client.
    m_clients.removeAll(client);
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

NoteChannel::Outcome NoteChannel::fail(Outcome how, const QString &reason)
{
    m_error = reason;
    return how;
}

NoteChannel::Outcome NoteChannel::send(NoteCommand command)
{
    const Outcome outcome = ask(noteCommandWord(command));
    if (outcome != Outcome::Done || command != NoteCommand::Close)
        return outcome;
    // Saved: done once the note's program has ended, which frees its lock. A start that came
    // meanwhile may take the lock the moment it is free: held by another program than the note
    // told, it was freed.
    const QDeadlineTimer deadline(kEndTimeout);
    while (m_lock && m_lock->heldElsewhere()) {
        if (m_noteProgram != 0) {
            const qint64 holder =
                m_lock->holderProgram(readPublished(m_lock->publishedAddress()).program);
            if (holder != 0 && holder != m_noteProgram)
                return Outcome::Done;
        }
        if (deadline.hasExpired())
            return fail(Outcome::Unreachable, QStringLiteral("the note saved but has not ended"));
        QThread::msleep(20);
    }
    return Outcome::Done;
}

NoteChannel::Outcome NoteChannel::ping()
{
    return ask(notePingWord());
}

NoteChannel::Outcome NoteChannel::ask(const QByteArray &word)
{
    m_error.clear();
    const QDeadlineTimer deadline(m_answerTimeout);
    for (;;) {
        ChannelConnection socket;
        socket.setReadLimit(kMaxAnswer + 1);
        const Outcome connected = connectToNote(socket, deadline);
        if (connected != Outcome::Done)
            return connected;
        const Outcome outcome = exchange(socket, word, deadline);
        // A note that closes drops the connections it has not served: the word was not taken.
        // Looked at again, that note has ended (no note: a --show starts one) or still answers.
        if (!m_lost || deadline.hasExpired())
            return outcome;
        QThread::msleep(20);
    }
}

NoteChannel::Outcome NoteChannel::connectToNote(ChannelConnection &socket,
                                                const QDeadlineTimer &deadline)
{
    if (!m_lock) {
        m_lock = openNoteLock(m_settingsPath, false, m_error);
        if (!m_lock)
            return m_error.isEmpty() ? Outcome::NoNote : Outcome::Unreachable;
    }
    // A note that has just started holds its lock a moment before it listens.
    const QDeadlineTimer starting(kStartingTimeout);
    for (;;) {
        if (!m_lock->heldElsewhere())
            return Outcome::NoNote;
        const QByteArray published = m_lock->publishedAddress();
        if (published.startsWith(kNoChannel))
            return fail(Outcome::NoChannel,
                        QStringLiteral("the note runs without a channel: %1")
                            .arg(QString::fromUtf8(published.mid(kNoChannel.size()).trimmed())));
        // Where the note said it listens (also from a shell with another runtime folder), then
        // where its name leads, for a lock file the note could not write.
        const Published note = readPublished(published);
        QStringList servers;
        if (!note.server.isEmpty())
            servers << QFile::decodeName(note.server);
        QString noPlace;
        const QString named = channelServerName(noteChannelName(m_lock->identity()), noPlace);
        if (!named.isEmpty() && !servers.contains(named))
            servers << named;
        QString impostor;
        for (const QString &server : std::as_const(servers)) {
            if (socket.connectTo(server)) {
                if (!socket.peerIsUser())
                    return fail(
                        Outcome::Unreachable,
                        QStringLiteral("the note's socket %1 is another user's").arg(server));
                // Another program of the user's own may have made a pipe of the same name, or put
                // a socket in the note's place: only the note that holds the lock is told
                // anything. Another try may reach the note's own instance of the pipe.
                const qint64 holder = m_lock->holderProgram(note.program);
                m_noteProgram = holder;
                if (holder != 0 && socket.peerProgram() != holder) {
                    impostor = QStringLiteral("the program at %1 (process %2) is not the note "
                                              "that holds the lock (process %3)")
                                   .arg(server)
                                   .arg(socket.peerProgram())
                                   .arg(holder);
                    socket.abort();
                    continue;
                }
                return Outcome::Done;
            }
            m_error = socket.errorString();
        }
        if (!impostor.isEmpty())
            m_error = impostor;
        if (m_error.isEmpty())
            m_error = noPlace;
        // Nothing published yet: the note is still coming up, and is given its time to.
        if (deadline.hasExpired() && (!published.isEmpty() || starting.hasExpired()))
            return fail(Outcome::Unreachable,
                        QStringLiteral("the note did not answer within %1 s%2")
                            .arg(m_answerTimeout / 1000)
                            .arg(m_error.isEmpty() ? QString() : QStringLiteral(": ") + m_error));
        QThread::msleep(20);
    }
}

NoteChannel::Outcome NoteChannel::exchange(ChannelConnection &socket, const QByteArray &word,
                                           const QDeadlineTimer &deadline)
{
    m_lost = false;
    if (!socket.writeAll(word + '\n', remaining(deadline))) {
        m_lost = !deadline.hasExpired();
        return fail(Outcome::Unreachable, socket.errorString());
    }
    QDeadlineTimer answerDeadline = deadline;
    bool closing = false;
    for (;;) {
        while (!socket.canReadLine()) {
            if (answerDeadline.hasExpired() || socket.bytesAvailable() > kMaxAnswer ||
                !socket.waitForReadyRead(remaining(answerDeadline))) {
                // Dropped before any answer, not timed out: the word was not taken.
                m_lost = !closing && !answerDeadline.hasExpired() &&
                         socket.bytesAvailable() <= kMaxAnswer;
                // Sent, but not confirmed: a note that is stopped or very busy may still do it.
                return fail(Outcome::Unreachable,
                            QStringLiteral("the note has the command but did not confirm it "
                                           "within %1 s (it may carry it out later): %2")
                                .arg((closing ? kCloseTimeout : m_answerTimeout) / 1000)
                                .arg(socket.errorString()));
            }
        }
        const auto answer = noteAnswerFromLine(socket.readLine(kMaxAnswer));
        if (answer && answer->kind == NoteAnswer::Kind::Closing) {
            // The close is begun: its save is waited for.
            answerDeadline = QDeadlineTimer(kCloseTimeout);
            closing = true;
            continue;
        }
        if (!answer || answer->kind == NoteAnswer::Kind::Unknown)
            return fail(
                Outcome::Unreachable,
                QStringLiteral("the note did not understand \"%1\"").arg(QString::fromUtf8(word)));
        if (answer->kind == NoteAnswer::Kind::Failed)
            return fail(Outcome::Failed, answer->reason);
        return Outcome::Done;
    }
}
