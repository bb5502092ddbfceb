// SPDX-License-Identifier: MIT
// The channel's local socket on its own, on each system: a Unix-domain socket on Linux, a named
// pipe read and written with overlapped I/O on Windows. The note's end waits in the event loop
// here, and each start runs on a thread of its own, blocking, as in a second program.
#include "platform/ChannelSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// A start: `run` is given a connection already connected to the note, on a thread of its own.
class Start
{
public:
    Start(const QString &server, std::function<QByteArray(ChannelConnection &)> run)
        : m_thread([this, server, run] {
              ChannelConnection connection;
              if (!connection.connectTo(server))
                  m_result = "not connected: " + connection.errorString().toUtf8();
              else
                  m_result = run(connection);
              m_done = true;
          })
    {
    }
    ~Start()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool done() const { return m_done; }
    QByteArray result()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_result;
    }

private:
    std::atomic<bool> m_done{false};
    QByteArray m_result;
    std::thread m_thread;
};

// The answer's line a start hears, or why there was none.
QByteArray hear(ChannelConnection &connection)
{
    while (!connection.canReadLine()) {
        if (!connection.waitForReadyRead(5000))
            return "no answer: " + connection.errorString().toUtf8();
    }
    return connection.readLine(100);
}

// What a start that says `word` heard back.
QByteArray sayAndHear(ChannelConnection &connection, const QByteArray &word)
{
    if (!connection.writeAll(word, 5000))
        return "not written: " + connection.errorString().toUtf8();
    return hear(connection);
}

// The next connection the note accepts; nullptr when none came in time.
std::unique_ptr<ChannelConnection> nextConnection(ChannelListener &listener)
{
    std::unique_ptr<ChannelConnection> connection;
    const bool came = QTest::qWaitFor(
        [&] {
            connection.reset(listener.nextPendingConnection());
            return connection != nullptr;
        },
        5000);
    Q_UNUSED(came); // nullptr says so
    return connection;
}
} // namespace

class tst_ChannelSocket : public QObject
{
    Q_OBJECT
private:
    QString serverName() const
    {
#ifdef Q_OS_WIN
        return QStringLiteral("\\\\.\\pipe\\pinlet-test-%1")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
#else
        return m_folder.filePath(QStringLiteral("channel.socket"));
#endif
    }

    // The note's end: answers each line with "<line> heard", then closes.
    void answerEveryLine(ChannelListener &listener)
    {
        connect(&listener, &ChannelListener::newConnection, &listener, [&listener] {
            while (ChannelConnection *client = listener.nextPendingConnection()) {
                client->setParent(&listener);
                client->setReadLimit(100);
                connect(client, &ChannelConnection::readyRead, client, [client] {
                    if (client->canReadLine())
                        client->answerAndClose(client->readLine(100).trimmed() + " heard\n");
                });
                connect(client, &ChannelConnection::disconnected, client, &QObject::deleteLater);
            }
        });
    }

    QTemporaryDir m_folder;

private slots:
    // Every start hears its own answer, also when more come at once than the note has connections
    // ready for: the rest wait for the next.
    void everyStartHearsItsAnswer_data()
    {
        QTest::addColumn<int>("starts");
        QTest::newRow("one") << 1;
        QTest::newRow("a crowd") << 12;
    }
    void everyStartHearsItsAnswer()
    {
        QFETCH(int, starts);
        ChannelListener listener;
        const QString server = serverName();
        QVERIFY2(listener.listen(server), qPrintable(listener.errorString()));
        answerEveryLine(listener);
        std::vector<std::unique_ptr<Start>> crowd;
        for (int i = 0; i < starts; ++i) {
            crowd.push_back(std::make_unique<Start>(server, [i](ChannelConnection &connection) {
                if (!connection.peerIsUser())
                    return QByteArray("the note is not the user's");
                if (connection.peerProgram() != QCoreApplication::applicationPid())
                    return QByteArray("the note's program is not named");
                return sayAndHear(connection, QByteArray::number(i) + '\n');
            }));
        }
        for (int i = 0; i < starts; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(crowd[size_t(i)]->done(), 10000);
            QCOMPARE(crowd[size_t(i)]->result(), QByteArray::number(i) + " heard\n");
        }
    }

    // A note that answers and ends at once: its answer is not lost with its end of the
    // connection, whether the start reads it before or after the note has gone.
    void theAnswerOutlivesTheNote_data()
    {
        QTest::addColumn<bool>("readAfterTheNoteHasGone");
        QTest::newRow("read at once") << false;
        QTest::newRow("read after the note has gone") << true;
    }
    void theAnswerOutlivesTheNote()
    {
        QFETCH(bool, readAfterTheNoteHasGone);
        auto listener = std::make_unique<ChannelListener>();
        const QString server = serverName();
        QVERIFY2(listener->listen(server), qPrintable(listener->errorString()));
        std::atomic<bool> noteGone{false};
        Start start(server, [&](ChannelConnection &connection) {
            if (!connection.writeAll("close\n", 5000))
                return QByteArray("not written");
            while (readAfterTheNoteHasGone && !noteGone)
                std::this_thread::yield();
            return hear(connection);
        });
        const auto release = qScopeGuard([&] { noteGone = true; }); // also when a check fails
        std::unique_ptr<ChannelConnection> client = nextConnection(*listener);
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(client->canReadLine(), 5000);
        QCOMPARE(client->readLine(100), QByteArray("close\n"));
        client->answerAndClose("closed\n");
        // As the note does at its end: it waits a while for the start to read.
        client->waitUntilAnswerRead(QDeadlineTimer(readAfterTheNoteHasGone ? 100 : 5000));
        client.reset();
        listener.reset();
        noteGone = true;
        QCOMPARE(start.result(), QByteArray("closed\n"));
    }

    // A start that sends and sends without a line's end fills the note's read limit and no more:
    // it waits, and the note lets it go.
    void aPeerThatSaysTooMuchIsHeldAtTheLimit()
    {
        ChannelListener listener;
        const QString server = serverName();
        QVERIFY2(listener.listen(server), qPrintable(listener.errorString()));
        std::atomic<bool> gaveUp{false};
        std::atomic<bool> letGo{false};
        Start start(server, [&](ChannelConnection &connection) {
            const bool written = connection.writeAll(QByteArray(1 << 20, 'a'), 1000);
            gaveUp = true;
            while (!letGo)
                std::this_thread::yield();
            return written ? QByteArray("all of it taken") : QByteArray("held");
        });
        const auto release = qScopeGuard([&] { letGo = true; }); // also when a check fails
        std::unique_ptr<ChannelConnection> client = nextConnection(listener);
        QVERIFY(client);
        client->setReadLimit(100);
        // The note's event loop runs on while the start tries to write all of it.
        QTRY_VERIFY_WITH_TIMEOUT(gaveUp, 10000);
        QCOMPARE(client->bytesAvailable(), 100);
        QVERIFY(!client->canReadLine());
        client->abort();
        letGo = true;
        QCOMPARE(start.result(), QByteArray("held"));
    }

    // The note's end of a connection ends when the start has gone: at once for a start that said
    // its word and went, after a while for one that never reads the answer.
    void aGoneOrSilentStartIsLetGo_data()
    {
        QTest::addColumn<bool>("readsNothing");
        QTest::newRow("gone after its word") << false;
        QTest::newRow("never reads the answer") << true;
    }
    void aGoneOrSilentStartIsLetGo()
    {
        QFETCH(bool, readsNothing);
        ChannelListener listener;
        const QString server = serverName();
        QVERIFY2(listener.listen(server), qPrintable(listener.errorString()));
        std::atomic<bool> letGo{false};
        Start start(server, [&](ChannelConnection &connection) {
            connection.writeAll("show\n", 5000);
            while (readsNothing && !letGo)
                std::this_thread::yield();
            return QByteArray();
        });
        const auto release = qScopeGuard([&] { letGo = true; }); // also when a check fails
        std::unique_ptr<ChannelConnection> client = nextConnection(listener);
        QVERIFY(client);
        QSignalSpy gone(client.get(), &ChannelConnection::disconnected);
        QTRY_VERIFY_WITH_TIMEOUT(client->canReadLine(), 5000);
        QCOMPARE(client->readLine(100), QByteArray("show\n"));
        client->answerAndClose("done\n");
        QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 5000);
        QVERIFY(!client->isConnected());
    }
};

QTEST_GUILESS_MAIN(tst_ChannelSocket)
#include "tst_ChannelSocket.moc"
