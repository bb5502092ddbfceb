#pragma once

#include "core/CommandLine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;
struct ChannelPlace;

// The channel between a start of the program and the note already running on the same settings
// file: a lock file says whether that note runs, a local socket carries one word a line to it.
// Both lie in a place only the user can reach, under a name made from the settings file's real
// path. The running note never waits on a client: a line longer than a word, an unknown word or a
// client that sends nothing for two seconds only loses that client its connection.
class NoteChannel : public QObject
{
    Q_OBJECT
public:
    explicit NoteChannel(const QString &settingsPath, QObject *parent = nullptr);
    ~NoteChannel() override;

    enum class Claim {
        Ours,       // this program is the note: it holds the lock and listens
        Running,    // the note of this settings file runs in another program
        Unavailable // no user-only place for a channel: run without one
    };
    // Takes the lock (a lock or socket left by a note that was killed is taken over) and listens.
    Claim claim();

    enum class Sent {
        Done,       // the running note took the command
        NoNote,     // no note runs on this settings file
        Unreachable // a note holds the lock but did not answer in time, or there is no place
    };
    // Asks the running note, waiting for its answer for at most a few seconds.
    Sent send(NoteCommand command);

    // For tests: how long a client may stay silent.
    void setIdleTimeout(int milliseconds) { m_idleTimeout = milliseconds; }
    static constexpr int maxLine = 64; // longer than any word with its line feed

signals:
    // A client asked the note for something; emitted from the event loop after the answer went
    // out, so that a close does not cut the answer off.
    void commandReceived(NoteCommand command);

private:
    void acceptClients();
    void readClient(QLocalSocket *client);
    bool noteRuns() const;

    std::unique_ptr<ChannelPlace> m_place;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QList<QPointer<QLocalSocket>> m_clients; // connected, oldest first
    int m_idleTimeout = 2000;
};
