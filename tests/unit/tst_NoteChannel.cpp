// The channel between a start and the running note, in one process: the note's side listens on
// the main thread, other starts ask from threads of their own as other programs would, and the
// test plays hostile clients.
#include "core/NoteIdentity.h"
#include "platform/ChannelPlace.h"
#include "platform/NoteChannel.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace
{
// Another start asking the running note, from a thread of its own.
class OtherStart
{
public:
    OtherStart(const QString &settings, NoteCommand command)
        : m_thread([this, settings, command] {
              NoteChannel channel(settings);
              m_sent = int(channel.send(command));
          })
    {
    }
    ~OtherStart() { join(); }
    NoteChannel::Sent result()
    {
        join();
        return NoteChannel::Sent(m_sent.load());
    }
    bool finished() const { return m_sent >= 0; }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> m_sent{-1};
    std::thread m_thread;
};
} // namespace

class tst_NoteChannel : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_settings;

    QString serverName() const { return channelPlace(noteChannelName(m_settings))->serverName; }

private slots:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QVERIFY(::chmod(QFile::encodeName(m_runtime->path()).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        m_settings = m_runtime->filePath(QStringLiteral("Pinlet.ini"));
    }

    void commandsReachTheNote()
    {
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        for (NoteCommand command :
             {NoteCommand::Hide, NoteCommand::Show, NoteCommand::Toggle, NoteCommand::Close}) {
            OtherStart other(m_settings, command);
            QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
            QCOMPARE(other.result(), NoteChannel::Sent::Done);
            QTRY_COMPARE(commands.size(), 1);
            QCOMPARE(commands.takeFirst().first().value<NoteCommand>(), command);
        }
        // A second claim on the same settings file finds the note running.
        NoteChannel second(m_settings);
        QCOMPARE(second.claim(), NoteChannel::Claim::Running);
    }

    void noNoteRunning()
    {
        NoteChannel channel(m_settings);
        QCOMPARE(channel.send(NoteCommand::Show), NoteChannel::Sent::NoNote);
    }

    // Unknown words, long and binary lines and silent clients cost the note nothing: another start
    // asking meanwhile is answered, and the hostile client is never obeyed.
    void hostileClient_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("answer"); // what the hostile client is told, if anything
        QTest::newRow("unknown word") << QByteArray("reboot\n") << QByteArray("unknown\n");
        QTest::newRow("word in capitals") << QByteArray("SHOW\n") << QByteArray("unknown\n");
        QTest::newRow("binary line")
            << QByteArray("\x00\xff\x01toggle\n", 10) << QByteArray("unknown\n");
        QTest::newRow("a megabyte without a line feed") << QByteArray(1 << 20, 'a') << QByteArray();
        QTest::newRow("a long line") << QByteArray(NoteChannel::maxLine * 4, 'b') + '\n'
                                     << QByteArray();
        QTest::newRow("silent") << QByteArray() << QByteArray();
        QTest::newRow("half a word") << QByteArray("tog") << QByteArray();
    }
    void hostileClient()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        NoteChannel note(m_settings);
        note.setIdleTimeout(300);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);

        QLocalSocket hostile;
        hostile.connectToServer(serverName());
        QVERIFY(hostile.waitForConnected(1000));
        hostile.write(sent);

        OtherStart other(m_settings, NoteCommand::Toggle);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Sent::Done);
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().value<NoteCommand>(), NoteCommand::Toggle);

        QTRY_VERIFY_WITH_TIMEOUT(hostile.state() == QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(hostile.readAll(), answer);
        QTest::qWait(0); // anything queued by the hostile client would be emitted now
        QCOMPARE(commands.size(), 1);
    }

    // More silent clients than the note keeps: the oldest are let go, a real start gets in.
    void crowdOfSilentClients()
    {
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        std::vector<std::unique_ptr<QLocalSocket>> crowd;
        for (int i = 0; i < 40; ++i) {
            crowd.push_back(std::make_unique<QLocalSocket>());
            crowd.back()->connectToServer(serverName());
        }
        QTest::qWait(0);
        OtherStart other(m_settings, NoteCommand::Show);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Sent::Done);
        QTRY_COMPARE(commands.size(), 1);
    }

    // A note killed leaves its lock file and socket behind: the next start takes both over.
    void leftoversOfAKilledNote()
    {
        const auto place = channelPlace(noteChannelName(m_settings));
        QVERIFY(place);
        {
            // A lock naming a process that no longer exists, and a socket file nobody serves.
            QFile lock(place->lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("999999999\nPinlet\n" + QSysInfo::machineHostName().toUtf8() + "\n");
            QFile socket(place->serverName);
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        OtherStart other(m_settings, NoteCommand::Show);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Sent::Done);
    }

    // The runtime folder must be the user's alone; where it is not, a folder of our own in the
    // temporary folder is made user-only, and one that someone else could reach is never used.
    void privatePlaces_data()
    {
        QTest::addColumn<int>("runtimeMode");    // 0: XDG_RUNTIME_DIR not set
        QTest::addColumn<QString>("ownFolder");  // what stands in the temporary folder already
        QTest::addColumn<QString>("usedFolder"); // "runtime", "own" or "" (none)
        QTest::newRow("private runtime folder") << 0700 << ""
                                                << "runtime";
        QTest::newRow("runtime folder others can enter") << 0755 << ""
                                                         << "own";
        QTest::newRow("no runtime folder") << 0 << ""
                                           << "own";
        QTest::newRow("own folder there, private") << 0 << "private"
                                                   << "own";
        QTest::newRow("own folder there, open to others") << 0 << "open"
                                                          << "";
        QTest::newRow("own folder name taken by a link") << 0 << "link"
                                                         << "";
        QTest::newRow("own folder name taken by a file") << 0 << "file"
                                                         << "";
    }
    void privatePlaces()
    {
        QFETCH(int, runtimeMode);
        QFETCH(QString, ownFolder);
        QFETCH(QString, usedFolder);
        QTemporaryDir tmp;
        const QString runtime = tmp.filePath("runtime");
        const QString own = tmp.filePath(QStringLiteral("pinlet-runtime-%1").arg(::geteuid()));
        QVERIFY(QDir().mkdir(runtime));
        if (runtimeMode) {
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        if (ownFolder == u"private" || ownFolder == u"open") {
            QVERIFY(QDir().mkdir(own));
            const mode_t mode = ownFolder == u"private" ? 0700 : 0777;
            QVERIFY(::chmod(QFile::encodeName(own).constData(), mode) == 0);
        } else if (ownFolder == u"link") {
            QVERIFY(QFile::link(runtime, own));
        } else if (ownFolder == u"file") {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const auto place = channelPlace(QStringLiteral("pinlet-x"));
        qunsetenv("TMPDIR");
        if (usedFolder.isEmpty()) {
            QVERIFY(!place);
            return;
        }
        QVERIFY(place);
        const QString folder = usedFolder == u"runtime" ? runtime : own;
        QCOMPARE(place->serverName, folder + QStringLiteral("/pinlet-x.socket"));
        QCOMPARE(place->lockPath, folder + QStringLiteral("/pinlet-x.lock"));
        struct stat info;
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }
};

QTEST_GUILESS_MAIN(tst_NoteChannel)
#include "tst_NoteChannel.moc"
