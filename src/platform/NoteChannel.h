#pragma once

#include "ChannelSocket.h"
#include "core/CommandLine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NoteLock;

// The channel between a start of the program and the note already running on the same settings
// file: a kernel lock on the file says whether that note runs (see ChannelPlace.h), a local socket
// carries one word a line to it and its answer back. The running note never waits on a client: a
// line longer than a word, an unknown word or a client that sends nothing for two seconds only
// loses that client its connection. Every failure keeps its reason in errorString().
class NoteChannel : public QObject
{
    Q_OBJECT
public:
    explicit NoteChannel(const QString &settingsPath, QObject *parent = nullptr);
    ~NoteChannel() override;

    enum class Claim {
        Ours,       // this program is the note: it holds the lock and listens
        Alone,      // this program is the note but cannot listen: starts are told why at once
        Running,    // the note of this settings file runs in another program
        Unavailable // no lock could be had: run as the note, unguarded
    };
    // Takes the lock (one left by a note that was killed is gone with it) and listens.
    Claim claim();

    enum class Sent {
        Done,        // the running note did it (a close: saved, and the note has ended)
        NoNote,      // no note runs on this settings file
        Unreachable, // a note holds the lock but cannot be reached, or did not answer in time
        NoChannel,   // a note holds the lock and said it has no channel
        Failed       // the note answered that it could not do it (a close whose save failed)
    };
    // Asks the running note, waiting for its answer: a few seconds, a close as long as a save may
    // take.
    Sent send(NoteCommand command);
    // Asks only whether the note answers.
    Sent ping();

    // Why the last claim or send did not simply succeed.
    QString errorString() const { return m_error; }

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

private:
    void acceptClients();
    void readClient(ChannelConnection *client);
    void answerClose(const NoteAnswer &answer);
    void tell(const QByteArray &what);
    Sent ask(const QByteArray &word, int answerTimeout);
    Sent fail(Sent how, const QString &reason);

    QString m_settingsPath;
    QString m_error;
    std::unique_ptr<NoteLock> m_lock;
    // After the lock: it goes first, and takes its socket file with it while the lock still says
    // the file is ours.
    std::unique_ptr<ChannelListener> m_listener;
    QList<QPointer<ChannelConnection>> m_clients;      // connected, oldest first
    QList<QPointer<ChannelConnection>> m_closeWaiters; // asked for a close, waiting for its outcome
    int m_idleTimeout = 2000;
    int m_answerTimeout = 3000;
};
