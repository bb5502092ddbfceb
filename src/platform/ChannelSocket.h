// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcChannel)

// The local socket that carries the channel's lines between a start and the running note: on
// Windows a named pipe read and written with the system's overlapped I/O, elsewhere a Unix-domain
// socket, each watched by the event loop. Qt's QLocalSocket would do, but Qt Network and the
// Kerberos, proxy and resolver libraries it loads would cost a note that waits all day for a few
// bytes more than a megabyte (two under wine).
//
// Only what the channel uses: lines of a few bytes, an answer and a close. Nothing blocks the
// note: it reads what has come and queues what the socket does not take at once. The blocking
// calls are for a start, which has nothing else to do while it waits for the note's answer.

// One connection: a start's to the note, or one the note accepted.
class ChannelConnection : public QObject
{
    Q_OBJECT
public:
    explicit ChannelConnection(QObject *parent = nullptr);
    ~ChannelConnection() override;

    // For a start: connects to the note listening at `serverName`. One try; false and the reason
    // in errorString() when no note listens there, or its queue of connections is full.
    bool connectTo(const QString &serverName);
    bool isConnected() const;
    // Whether the program at the other end runs as this user: a socket named by a file others can
    // write is not trusted blindly.
    bool peerIsUser() const;
    // The id of the program at the other end, as this program sees it; 0 where the system does
    // not say (a peer in a PID namespace this program cannot see).
    qint64 peerProgram() const;

    // What has been read and not yet taken. At most `limit` bytes are held (unlimited when 0): a
    // peer that sends more waits, and the note lets it go.
    void setReadLimit(qint64 limit);
    qint64 bytesAvailable() const;
    bool canReadLine() const;
    // Up to and with the next line feed, at most `maxSize` bytes.
    QByteArray readLine(qint64 maxSize);

    // For a start: waits at most `milliseconds` for more to read; false on the end, an error or
    // the time running out.
    bool waitForReadyRead(int milliseconds);
    // For a start: writes all of `bytes`, waiting at most `milliseconds`.
    bool writeAll(const QByteArray &bytes, int milliseconds);

    // For the note: sends `bytes` as the socket takes them, and keeps the connection open.
    void answer(const QByteArray &bytes);
    // For the note: sends `bytes` as the socket takes them, then closes once the peer has read
    // them (a few seconds at most); disconnected() follows.
    void answerAndClose(const QByteArray &bytes);
    // For the note, before it ends: waits until the peer has read the answer answerAndClose()
    // sent, at most until `deadline`. A Windows pipe closed under its peer throws away what the
    // peer has not read yet; a socket keeps it.
    void waitUntilAnswerRead(const QDeadlineTimer &deadline);
    // Closes at once, whatever is unsent.
    void abort();

    QString errorString() const;

    struct Private;
    // Takes over a connection the listener accepted.
    explicit ChannelConnection(std::unique_ptr<Private> accepted, QObject *parent = nullptr);

signals:
    void readyRead();
    // The peer has gone, or our answer is out and the connection closed.
    void disconnected();

private:
    std::unique_ptr<Private> d;
};

// The note's end: the socket a start connects to, only for this user.
class ChannelListener : public QObject
{
    Q_OBJECT
public:
    explicit ChannelListener(QObject *parent = nullptr);
    ~ChannelListener() override;

    // Listens at `serverName`, replacing a socket left there: whoever calls holds the note's lock,
    // so that socket is a killed note's. False and the reason in errorString().
    bool listen(const QString &serverName);
    // Where a start finds it: a path, or a pipe's full name.
    QString fullServerName() const;
    QString errorString() const;

    // The next connection accepted, owned by the caller; nullptr when none waits. A few are
    // accepted ahead; the rest wait in the system's queue until these are taken.
    ChannelConnection *nextPendingConnection();

    struct Private;

signals:
    void newConnection();

private:
    std::unique_ptr<Private> d;
};
