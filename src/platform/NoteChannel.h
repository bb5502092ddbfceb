// SPDX-License-Identifier: MIT
#pragma once

#include "ChannelSocket.h"
#include "core/CommandLine.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NoteLock;
class QFileSystemWatcher;
class QTimer;

// The channel between a start of the program and the note already running on the same settings
// file: a kernel lock on the file says whether that note runs (see NoteLock.h), a local socket
// carries one word a line to it and its answer back. The running note never waits on a client: a
// line longer than a word, an unknown word or a client that sends nothing for two seconds only
// loses that client its connection. Clients beyond a few wait for their turn: none is pushed
// out, least of all one waiting for a close. Every failure keeps its reason in errorString().
class NoteChannel : public QObject
{
    Q_OBJECT
public:
    explicit NoteChannel(const QString &settingsPath, QObject *parent = nullptr);
    ~NoteChannel() override;

    enum class Claim {
        Ours,               // this program is the note: it holds the lock and listens
        OursWithoutChannel, // this program is the note but cannot listen: starts are told why
        Running,            // the note of this settings file runs in another program
        Unavailable         // no lock could be had: the reason is in errorString()
    };
    // Takes the lock (one left by a note that was killed is gone with it) and listens.
    Claim claim();
    // The two halves of claim(), for a program that takes the lock before its event loop exists
    // (a second start hands over to the running note before it needs a display): takeLock()
    // answers Ours or Running or Unavailable, listen() then Ours or OursWithoutChannel.
    Claim takeLock();
    Claim listen();
    // For the note, before its event loop goes: stops listening (its socket file goes) and lets
    // every client go; the lock stays until the channel does.
    void closeChannel();
    // What taking the lock found and did that the start should say (a lock file that was not to
    // be trusted, and what became of it); empty when nothing was out of the ordinary.
    QString lockNotice() const;

    enum class Outcome {
        Done,        // the running note did it (a close: saved, and the note has ended)
        NoNote,      // no note runs on this settings file
        Unreachable, // a note holds the lock but cannot be reached, or did not answer in time
        NoChannel,   // a note holds the lock and said it has no channel
        Failed       // the note answered that it could not do it (a close whose save failed)
    };
    // Asks the running note, waiting for its answer: a few seconds (answerTimeout()); a close the
    // note has begun as long as a save may take.
    Outcome send(NoteCommand command);
    // Asks only whether the note answers.
    Outcome ping();

    // Why the last claim or send did not simply succeed.
    QString errorString() const { return m_error; }
    // How long a command waits for the note to answer, in milliseconds.
    int answerTimeout() const { return m_answerTimeout; }

    // The outcome of a close asked for over the channel, given by whoever closes the note.
    void closeDone();
    void closeFailed(const QString &reason);

    // For tests: how long a client may stay silent, how long a start waits for an answer.
    void setIdleTimeout(int milliseconds) { m_idleTimeout = milliseconds; }
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }
    static constexpr int maxLine = 64; // longer than any word with its line feed

signals:
    // A client asked the note for something; emitted from the event loop. Every command but a
    // close is answered before; a close is answered by closeDone() or closeFailed(), or as failed
    // when neither came while this signal ran (a close already under way).
    void commandReceived(NoteCommand command);
    // A note started on the same settings file while this one's lock file was gone holds the
    // lock that later starts and commands find: this note should save what it has and end, so
    // that one note runs on the file.
    void anotherNoteTookOver();

private:
    void acceptClients();
    bool letSilentClientGo();
    void readClient(ChannelConnection *client);
    void answerClose(const NoteAnswer &answer);
    void publish(const QByteArray &address);
    void watchLockPlace();
    void keepLockInPlace();
    Outcome ask(const QByteArray &word);
    // The first half of ask(): the note found through its lock and connected to, until the
    // deadline. Done, or why not.
    Outcome connectToNote(ChannelConnection &socket, const QDeadlineTimer &deadline);
    // The second half: the word sent and the note's answer read.
    Outcome exchange(ChannelConnection &socket, const QByteArray &word,
                     const QDeadlineTimer &deadline);
    Outcome fail(Outcome how, const QString &reason);

    QString m_settingsPath;
    QString m_error;
    std::unique_ptr<NoteLock> m_lock;
    // After the lock: it goes first, and takes its socket file with it while the lock still says
    // the file is ours.
    std::unique_ptr<ChannelListener> m_listener;
    QList<QPointer<ChannelConnection>> m_clients;      // connected, saying what they want
    QList<QPointer<ChannelConnection>> m_closeWaiters; // asked for a close, waiting for its outcome
    QHash<ChannelConnection *, QDeadlineTimer> m_connectedAt; // when each client's grace ends
    QFileSystemWatcher *m_lockPlaceWatcher = nullptr;
    QTimer *m_lockRecheck = nullptr; // only where a place cannot be watched, or the lock is lost
    QTimer *m_lockPlaceSettled = nullptr; // a change in a watched folder, looked at once it rests
    bool m_recheckPlanned = false;
    bool m_lost = false;      // the last exchange lost its connection before any answer
    qint64 m_noteProgram = 0; // the program of the note last reached; 0 where it cannot be told
    int m_idleTimeout = 2000;
    int m_answerTimeout = 3000;
};
