// SPDX-License-Identifier: MIT
// The channel between a start and the running note, in one process: the note's side listens on
// the main thread, other starts ask from threads of their own as other programs would, and the
// test plays hostile clients.
#include "core/NoteIdentity.h"
#include "platform/ChannelPlace.h"
#include "platform/NoteChannel.h"
#include "platform/NoteLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// How long the note lets a watched folder rest before it looks at its lock file (NoteChannel.cpp).
constexpr int kLockPlaceSettleForTests = 300;

// Another start asking the running note, from a thread of its own.
class OtherStart
{
public:
    OtherStart(const QString &settings, NoteCommand command)
        : m_thread([this, settings, command] {
              NoteChannel channel(settings);
              const NoteChannel::Outcome sent = channel.send(command);
              m_error = channel.errorString();
              m_sent = int(sent);
          })
    {
    }
    ~OtherStart() { join(); }
    NoteChannel::Outcome result()
    {
        join();
        return NoteChannel::Outcome(m_sent.load());
    }
    bool finished() const { return m_sent >= 0; }
    QString error()
    {
        join();
        return m_error;
    }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> m_sent{-1};
    QString m_error;
    std::thread m_thread;
};
} // namespace

class tst_NoteChannel : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_settings;

    // Where the running note listens, as it tells every start in its lock file.
    QString serverName() const
    {
        QFile lock(m_settings + QStringLiteral(".lock"));
        if (!lock.open(QIODevice::ReadOnly))
            return {};
        const QByteArray told = lock.readLine();
        return told.startsWith("socket ") ? QFile::decodeName(told.mid(7).trimmed()) : QString();
    }

    // The variables the tests change, as they were: put back after every test, failed or not.
    QList<std::pair<const char *, std::optional<QByteArray>>> m_environment;

private slots:
    void init()
    {
        m_environment.clear();
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR"})
            m_environment.append({name, qEnvironmentVariableIsSet(name)
                                            ? std::optional<QByteArray>(qgetenv(name))
                                            : std::nullopt});
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QVERIFY(::chmod(QFile::encodeName(m_runtime->path()).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        m_settings = m_runtime->filePath(QStringLiteral("Pinlet.ini"));
    }
    void cleanup()
    {
        for (const auto &[name, value] : std::as_const(m_environment)) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    void commandsReachTheNote()
    {
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        // A close waits for the note's save: see closeAnswer.
        for (NoteCommand command : {NoteCommand::Hide, NoteCommand::Show, NoteCommand::Toggle}) {
            OtherStart other(m_settings, command);
            QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
            QCOMPARE(other.result(), NoteChannel::Outcome::Done);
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
        QCOMPARE(channel.send(NoteCommand::Show), NoteChannel::Outcome::NoNote);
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
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().value<NoteCommand>(), NoteCommand::Toggle);

        QTRY_VERIFY_WITH_TIMEOUT(hostile.state() == QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(hostile.readAll(), answer);
        QTest::qWait(0); // anything queued by the hostile client would be emitted now
        QCOMPARE(commands.size(), 1);
    }

    // A start that sends its word and is gone before the answer (killed, or a script that does
    // not wait) is still obeyed, and the answer written into its closed socket does not end the
    // note: a later start is answered.
    void clientGoneBeforeTheAnswer_data()
    {
        QTest::addColumn<NoteCommand>("command");
        QTest::newRow("show") << NoteCommand::Show;
        QTest::newRow("close") << NoteCommand::Close; // answered later, when the close has saved
    }
    void clientGoneBeforeTheAnswer()
    {
        QFETCH(NoteCommand, command);
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        {
            QLocalSocket gone;
            gone.connectToServer(serverName());
            QVERIFY(gone.waitForConnected(1000));
            gone.write(noteCommandWord(command) + '\n');
            QVERIFY(gone.waitForBytesWritten(1000));
            gone.abort();
        }
        // As in the note's program: Qt's own local socket (used above) ignores the signal for the
        // whole process; the note's channel does without it.
        const auto previous = std::signal(SIGPIPE, SIG_DFL);
        const auto restoreSignal = qScopeGuard([previous] { std::signal(SIGPIPE, previous); });
        QTRY_COMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().value<NoteCommand>(), command);
        note.closeDone();

        OtherStart other(m_settings, NoteCommand::Hide);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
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
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QTRY_COMPARE(commands.size(), 1);
    }

    // Whatever a note that was killed left behind (its lock file with any content, its socket)
    // holds no later start up: the kernel's lock went with its program.
    void leftoversOfAKilledNote_data()
    {
        QTest::addColumn<QByteArray>("lockContent");
        QTest::newRow("empty lock file") << QByteArray();
        QTest::newRow("lock file naming a process") << QByteArray("999999999\nPinlet\nhost\n");
        QTest::newRow("a socket nobody serves") << QByteArray("socket /nonexistent/x.socket\n");
        QTest::newRow("a note without a channel") << QByteArray("none the disk was full\n");
        QTest::newRow("something else") << QByteArray("\x00\xff garbage");
    }
    void leftoversOfAKilledNote()
    {
        QFETCH(QByteArray, lockContent);
        {
            QFile lock(m_settings + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(lockContent);
        }
        QElapsedTimer clock;
        clock.start();
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        OtherStart other(m_settings, NoteCommand::Show);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A later note on the same machine leaves the lock file as it is: a sync tool sharing the
    // folder finds nothing to carry over (and so never replaces the file a note holds its lock on).
    void lockFileWrittenOnce()
    {
        const QByteArray lockPath = QFile::encodeName(m_settings + QStringLiteral(".lock"));
        {
            NoteChannel first(m_settings);
            QCOMPARE(first.claim(), NoteChannel::Claim::Ours);
        }
        const timespec old[2] = {{1000, 0}, {1000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, lockPath.constData(), old, 0) == 0);
        NoteChannel second(m_settings);
        QCOMPARE(second.claim(), NoteChannel::Claim::Ours);
        struct stat info;
        QVERIFY(::stat(lockPath.constData(), &info) == 0);
        QCOMPARE(qint64(info.st_mtime), qint64(1000));
    }

    // A note killed outright (as in a PID namespace, where no id it wrote means anything): its
    // lock goes with its program, and the next start is the note at once.
    void holderKilled()
    {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const QByteArray lockPath = QFile::encodeName(m_settings + QStringLiteral(".lock"));
        const pid_t holder = ::fork();
        if (holder == 0) {
            QString lockError;
            std::unique_ptr<NoteLock> lock = openNoteLock(m_settings, true, lockError);
            if (lock && lock->take(lockError) == NoteLock::Take::Taken)
                static_cast<void>(::write(ready[1], "x", 1));
            ::pause();
            ::_exit(0);
        }
        QVERIFY(holder > 0);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);

        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Running);
        // It holds the lock but never listens: a start is told so within its answer time.
        NoteChannel other(m_settings);
        other.setAnswerTimeout(300);
        QCOMPARE(other.send(NoteCommand::Show), NoteChannel::Outcome::Unreachable);
        QVERIFY(!other.errorString().isEmpty());

        ::kill(holder, SIGKILL);
        QCOMPARE(::waitpid(holder, nullptr, 0), holder);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
    }

    // The note is the settings file itself, however it is reached: through a link, "..", or
    // from a shell with another or no runtime folder; the file appearing changes nothing.
    void sameFileAnyPath_data()
    {
        QTest::addColumn<QString>("otherPath");    // relative to the test's folder
        QTest::addColumn<QString>("otherRuntime"); // "same", "other" or "none"
        QTest::newRow("the same path") << "a/Pinlet.ini"
                                       << "same";
        QTest::newRow("a linked folder") << "link/Pinlet.ini"
                                         << "same";
        QTest::newRow("a linked file") << "c/Pinlet.ini"
                                       << "same";
        QTest::newRow("through ..") << "b/../a/Pinlet.ini"
                                    << "same";
        QTest::newRow("another runtime folder") << "link/Pinlet.ini"
                                                << "other";
        QTest::newRow("no runtime folder") << "a/Pinlet.ini"
                                           << "none";
    }
    void sameFileAnyPath()
    {
        QFETCH(QString, otherPath);
        QFETCH(QString, otherRuntime);
        const QDir root(m_runtime->path());
        for (const char *folder : {"a", "b", "c", "runtime2", "cache"})
            QVERIFY(root.mkdir(QString::fromLatin1(folder)));
        QVERIFY(QFile::link(root.filePath("a"), root.filePath("link")));
        QVERIFY(QFile::link(root.filePath("a/Pinlet.ini"), root.filePath("c/Pinlet.ini")));
        QVERIFY(::chmod(QFile::encodeName(root.filePath("runtime2")).constData(), 0700) == 0);

        NoteChannel note(root.filePath("a/Pinlet.ini"));
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        { // the file appears after the note took its lock
            QFile file(root.filePath("a/Pinlet.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (otherRuntime == u"other")
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime2")));
        if (otherRuntime == u"none") {
            qunsetenv("XDG_RUNTIME_DIR");
            qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath("cache")));
        }
        OtherStart other(root.filePath(otherPath), NoteCommand::Hide);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QTRY_COMPARE(commands.size(), 1);
        NoteChannel second(root.filePath(otherPath));
        QCOMPARE(second.claim(), NoteChannel::Claim::Running);
        // Another folder is another note.
        NoteChannel elsewhere(root.filePath("b/Pinlet.ini"));
        QCOMPARE(elsewhere.send(NoteCommand::Hide), NoteChannel::Outcome::NoNote);
        QCOMPARE(elsewhere.claim(), NoteChannel::Claim::Ours);
        qunsetenv("XDG_CACHE_HOME");
    }

    // Folder names from a Windows archive that are not UTF-8 decode to the same replacement
    // characters; they are still two folders with a note each.
    void foldersThatDecodeAlike()
    {
        const QByteArray root = QFile::encodeName(m_runtime->path());
        // "メモ" and "自宅" in CP932.
        const QByteArray first = root + "/\x83\x81\x83\x82";
        const QByteArray second = root + "/\x8e\xa9\x91\xee";
        QCOMPARE(QFile::decodeName(first), QFile::decodeName(second));
        QVERIFY(::mkdir(first.constData(), 0755) == 0);
        QVERIFY(::mkdir(second.constData(), 0755) == 0);
        // Reached as the program reaches such a folder: through a descriptor of it.
        const int firstFolder = ::open(first.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int secondFolder = ::open(second.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(firstFolder >= 0 && secondFolder >= 0);
        const auto settings = [](int folder) {
            return QStringLiteral("/proc/self/fd/%1/Pinlet.ini").arg(folder);
        };
        NoteChannel firstNote(settings(firstFolder));
        QCOMPARE(firstNote.claim(), NoteChannel::Claim::Ours);
        NoteChannel secondNote(settings(secondFolder));
        QCOMPARE(secondNote.send(NoteCommand::Show), NoteChannel::Outcome::NoNote);
        QCOMPARE(secondNote.claim(), NoteChannel::Claim::Ours);
        QVERIFY(::access(first + "/Pinlet.ini.lock", F_OK) == 0);
        ::close(firstFolder);
        ::close(secondFolder);
        // QTemporaryDir cannot name these to remove them.
        for (const QByteArray &folder : {first, second}) {
            ::unlink(folder + "/Pinlet.ini.lock");
            ::rmdir(folder.constData());
        }
    }

    // A runtime folder whose path is too long for a socket's address: the channel takes a short
    // folder of its own, and starts reach the note at once.
    void longRuntimeFolder()
    {
        QString runtime = m_runtime->path();
        while (runtime.size() < 150)
            runtime += QStringLiteral("/a-rather-long-folder-name");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QElapsedTimer clock;
        clock.start();
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QVERIFY2(serverName().size() < 108, qPrintable(serverName()));
        OtherStart other(m_settings, NoteCommand::Show);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A note with no descriptor left for a new connection does not spin on its readable socket
    // (it says so once and rests), and answers the start that waited once it has some again.
    void outOfDescriptors()
    {
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        const QByteArray path = QFile::encodeName(serverName());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int start = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(start >= 0);

        // Every descriptor number under the limit taken.
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        // The lowest free number, and every one under it in use.
        std::vector<int> fillers{::fcntl(start, F_DUPFD_CLOEXEC, 0)};
        // Put back whatever fails below: the later tests need their descriptors.
        auto restoreLimit = qScopeGuard([&fillers, limit] {
            for (const int fd : fillers)
                ::close(fd);
            fillers.clear();
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        const rlimit tight{rlim_t(fillers.front()) + 1, limit.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);
        for (int fd; (fd = ::fcntl(start, F_DUPFD_CLOEXEC, 0)) >= 0;)
            fillers.push_back(fd);
        QCOMPARE(errno, EMFILE);

        static std::atomic<int> refusals;
        refusals = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (text.contains(QStringLiteral("cannot accept")))
                    ++refusals;
            });
        const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        QVERIFY(::connect(start, reinterpret_cast<const sockaddr *>(&address), sizeof address) ==
                0);
        QTRY_VERIFY(refusals > 0);
        QTest::qWait(300); // a readable socket it cannot accept from would come back at once
        // Once, or twice where the machine stalled past the second's rest: not thousands.
        QVERIFY2(refusals <= 2, qPrintable(QString::number(refusals)));

        restoreLimit.dismiss();
        for (const int fd : fillers)
            ::close(fd);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        QCOMPARE(::write(start, "show\n", 5), ssize_t(5));
        QTRY_COMPARE_WITH_TIMEOUT(commands.size(), 1, 5000);
        QCOMPARE(commands.first().first().value<NoteCommand>(), NoteCommand::Show);
        char answer[16] = {};
        QCOMPARE(::read(start, answer, sizeof answer), ssize_t(3));
        QCOMPARE(QByteArray(answer), QByteArray("ok\n"));
        ::close(start);
    }

    // A note that cannot listen is not taken for one that does: it says why, and a later start
    // is told that reason at once instead of waiting for an answer that cannot come.
    void listenFails()
    {
        // Something that is not a socket stands where the socket would be.
        {
            QFile lock(m_settings + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(m_settings + QStringLiteral(".lock")).constData(),
                       &info) == 0);
        const QString name = noteChannelName("file " + QByteArray::number(quint64(info.st_dev)) +
                                             ':' + QByteArray::number(quint64(info.st_ino)));
        const QString blocker = m_runtime->filePath(name + QStringLiteral(".socket"));
        QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inside")));

        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::OursWithoutChannel);
        QVERIFY2(note.errorString().contains(name), qPrintable(note.errorString()));
        QElapsedTimer clock;
        clock.start();
        NoteChannel other(m_settings);
        QCOMPARE(other.send(NoteCommand::Show), NoteChannel::Outcome::NoChannel);
        QVERIFY2(other.errorString().contains(name), qPrintable(other.errorString()));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Still one note on the file.
        QCOMPARE(other.claim(), NoteChannel::Claim::Running);
    }

    // A close is answered once the note has saved (and its program has ended), or with the
    // reason its save failed; a close asked for while one waits in its error box fails too.
    void closeAnswer_data()
    {
        QTest::addColumn<QString>("outcome"); // "saved", "failed" or "none"
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("reason");
        QTest::newRow("saved") << "saved" << int(NoteChannel::Outcome::Done) << "";
        QTest::newRow("save failed")
            << "failed" << int(NoteChannel::Outcome::Failed) << "/x/Pinlet.ini に書き込めません";
        QTest::newRow("a close already under way")
            << "none" << int(NoteChannel::Outcome::Failed) << "already under way";
    }
    void closeAnswer()
    {
        QFETCH(QString, outcome);
        QFETCH(int, sent);
        QFETCH(QString, reason);
        auto note = std::make_unique<NoteChannel>(m_settings);
        QCOMPARE(note->claim(), NoteChannel::Claim::Ours);
        bool asked = false;
        connect(note.get(), &NoteChannel::commandReceived, this, [&](NoteCommand command) {
            QCOMPARE(command, NoteCommand::Close);
            asked = true;
            if (outcome == u"failed")
                note->closeFailed(reason);
            if (outcome == u"saved")
                note->closeDone();
        });
        OtherStart other(m_settings, NoteCommand::Close);
        QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
        if (outcome == u"saved") {
            // Answered, but not done while the note's program still runs.
            QTest::qWait(100);
            QVERIFY(!other.finished());
            note.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(int(other.result()), sent);
        QVERIFY2(other.error().contains(reason), qPrintable(other.error()));
    }

    // A start that comes while the note closes takes the lock the moment the note has ended: the
    // close is done all the same, not a note that "has not ended".
    void closeDoneWhenTheNextNoteTakesTheLock()
    {
        int go[2];
        int ready[2];
        QVERIFY(::pipe(go) == 0);
        QVERIFY(::pipe(ready) == 0);
        const QByteArray lockPath = QFile::encodeName(m_settings + QStringLiteral(".lock"));
        // The next note, in a program of its own, made before any thread of the test's runs.
        const pid_t next = ::fork();
        if (next == 0) {
            char byte = 0;
            if (::read(go[0], &byte, 1) == 1) {
                const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
                if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
                    static_cast<void>(::write(ready[1], "x", 1));
            }
            ::pause();
            ::_exit(0);
        }
        QVERIFY(next > 0);
        const auto endNext = qScopeGuard([next] {
            ::kill(next, SIGKILL);
            ::waitpid(next, nullptr, 0);
        });

        auto note = std::make_unique<NoteChannel>(m_settings);
        QCOMPARE(note->claim(), NoteChannel::Claim::Ours);
        bool asked = false;
        connect(note.get(), &NoteChannel::commandReceived, this, [&](NoteCommand) {
            asked = true;
            note->closeDone();
        });
        OtherStart close(m_settings, NoteCommand::Close);
        QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
        QVERIFY(!close.finished());
        note.reset(); // the note's program ends
        QCOMPARE(::write(go[1], "x", 1), ssize_t(1));
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        for (const int fd : {go[0], go[1], ready[0], ready[1]})
            ::close(fd);
        QTRY_VERIFY_WITH_TIMEOUT(close.finished(), 5000);
        QCOMPARE(close.result(), NoteChannel::Outcome::Done);
    }

    // The channel's folder is the user's alone: the runtime folder where it is private and short
    // enough, else a folder of our own made with mkdtemp, found again through a file in the
    // user's own runtime or cache folder, so that no one else can have made it first.
    void privatePlaces_data()
    {
        QTest::addColumn<int>("runtimeMode");    // 0: XDG_RUNTIME_DIR not set
        QTest::addColumn<QString>("noted");      // what the user's note of its folder names
        QTest::addColumn<QString>("usedFolder"); // "runtime", "noted" or "new"
        QTest::newRow("private runtime folder") << 0700 << ""
                                                << "runtime";
        QTest::newRow("runtime folder others can enter") << 0755 << ""
                                                         << "new";
        QTest::newRow("no runtime folder") << 0 << ""
                                           << "new";
        QTest::newRow("our own folder, found again") << 0 << "private"
                                                     << "noted";
        QTest::newRow("a noted folder open to others") << 0 << "open"
                                                       << "new";
        QTest::newRow("a noted name that is a link") << 0 << "link"
                                                     << "new";
        QTest::newRow("a noted folder that is gone") << 0 << "gone"
                                                     << "new";
    }
    void privatePlaces()
    {
        QFETCH(int, runtimeMode);
        QFETCH(QString, noted);
        QFETCH(QString, usedFolder);
        QTemporaryDir tmp;
        const QString runtime = tmp.filePath("runtime");
        const QString cache = tmp.filePath("cache");
        const QString before = tmp.filePath("before");
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(QDir().mkdir(cache));
        if (runtimeMode) {
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        QString first;
        if (!noted.isEmpty()) {
            // An earlier start made and noted its folder; then it stays, or is changed by someone.
            QString error;
            first = QFileInfo(channelServerName(QStringLiteral("pinlet-y"), error)).path();
            QVERIFY2(first.startsWith(tmp.filePath("pinlet-")), qPrintable(first + error));
            if (noted == u"open")
                QVERIFY(::chmod(QFile::encodeName(first).constData(), 0777) == 0);
            if (noted == u"link" || noted == u"gone")
                QVERIFY(QDir(first).removeRecursively());
            if (noted == u"link")
                QVERIFY(QFile::link(runtime, first));
        }
        QString error;
        const QString server = channelServerName(QStringLiteral("pinlet-x"), error);
        qunsetenv("TMPDIR");
        qunsetenv("XDG_CACHE_HOME");
        QVERIFY2(!server.isEmpty(), qPrintable(error));
        const QString folder = QFileInfo(server).path();
        QCOMPARE(QFileInfo(server).fileName(), QStringLiteral("pinlet-x.socket"));
        if (usedFolder == u"runtime")
            QCOMPARE(folder, runtime);
        else
            QVERIFY2(folder.startsWith(tmp.filePath("pinlet-")), qPrintable(folder));
        if (usedFolder == u"noted")
            QCOMPARE(folder, first);
        else if (!first.isEmpty())
            QVERIFY(folder != first);
        struct stat info;
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        // And found again by the next start.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        if (runtimeMode)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QCOMPARE(QFileInfo(channelServerName(QStringLiteral("pinlet-z"), error)).path(), folder);
        qunsetenv("XDG_CACHE_HOME");
    }
    // A lock file that cannot be trusted is never believed and never holds a start up: a command
    // finds no note at once, the note makes a plain file of the user's alone in its place, and
    // the next start finds that note.
    void untrustedLockFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("unreadable (mode 000)") << "unreadable";
        QTest::newRow("open to others (mode 0644)") << "open";
        QTest::newRow("another user's, readable (mode 0644)") << "foreign";
    }
    void untrustedLockFile()
    {
        QFETCH(QString, kind);
        const QByteArray lockPath = QFile::encodeName(m_settings + QStringLiteral(".lock"));
        const QByteArray elsewhere = QFile::encodeName(m_runtime->filePath("elsewhere"));
        if (kind == u"fifo") {
            QVERIFY(::mkfifo(lockPath.constData(), 0600) == 0);
        } else if (kind == u"link") {
            QVERIFY(QFile(QFile::decodeName(elsewhere)).open(QIODevice::WriteOnly));
            QVERIFY(::symlink(elsewhere.constData(), lockPath.constData()) == 0);
        } else {
            QVERIFY(QFile(QFile::decodeName(lockPath)).open(QIODevice::WriteOnly));
            QVERIFY(::chmod(lockPath.constData(), kind == u"unreadable" ? 0 : 0644) == 0);
            // Only root can give a file away.
            if (kind == u"foreign" && ::chown(lockPath.constData(), 4242, 4242) != 0)
                QSKIP("another user's file needs root to be made");
        }
        QElapsedTimer clock;
        clock.start();
        if (kind != u"open" && kind != u"foreign") {
            NoteChannel command(m_settings);
            QCOMPARE(command.send(NoteCommand::Hide), NoteChannel::Outcome::NoNote);
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        }
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        struct stat info;
        QVERIFY(::lstat(lockPath.constData(), &info) == 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(info.st_uid, ::geteuid());
        if (kind == u"link")
            QCOMPARE(QFileInfo(QFile::decodeName(elsewhere)).size(), 0); // left as it was
        OtherStart other(m_settings, NoteCommand::Show);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
    }

    // The running note's lock stays where starts look for it: the lock file deleted by hand, or
    // the settings file made a link to a file elsewhere, and the next start still finds the note
    // instead of becoming a second one.
    void lockKeptInPlace_data()
    {
        QTest::addColumn<bool>("linkElsewhere");
        QTest::newRow("lock file deleted") << false;
        QTest::newRow("settings file linked elsewhere") << true;
    }
    void lockKeptInPlace()
    {
        QFETCH(bool, linkElsewhere);
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        const QString lockPath = m_settings + QStringLiteral(".lock");
        QString startsLookAt = lockPath;
        if (linkElsewhere) {
            QVERIFY(QDir(m_runtime->path()).mkdir(QStringLiteral("other")));
            const QString target = m_runtime->filePath(QStringLiteral("other/Pinlet.ini"));
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(target, m_settings));
            startsLookAt = target + QStringLiteral(".lock");
        } else {
            QVERIFY(QFile::remove(lockPath));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(startsLookAt), 5000);
        NoteChannel second(m_settings);
        QCOMPARE(second.claim(), NoteChannel::Claim::Running);
        OtherStart other(m_settings, NoteCommand::Hide);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
    }

    // The user deletes the settings folder while the note runs (the lock file, then the folder):
    // the note does not put its lock file back in the middle, which would stop the delete, and
    // does not make the folder again once it is gone.
    void aFolderBeingDeletedIsLetGo()
    {
        QVERIFY(QDir(m_runtime->path()).mkdir(QStringLiteral("deleted")));
        const QString folder = m_runtime->filePath(QStringLiteral("deleted"));
        const QString settings = folder + QStringLiteral("/Pinlet.ini");
        NoteChannel note(settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QVERIFY(QFile::remove(settings + QStringLiteral(".lock")));
        // The moment a delete takes between the folder's files and the folder: the note hears
        // of the first meanwhile.
        QTest::qWait(50);
        QVERIFY2(QDir().rmdir(folder),
                 qPrintable(QDir(folder)
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                .join(u' ')));
        QTest::qWait(kLockPlaceSettleForTests * 2);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A note started in the moment the lock file was gone took a new one before the running note
    // could take it again: the older note is told to hand over (its lock is on a file no start
    // finds any more), and the newer one, which every later start and command finds, stays.
    void aNoteStartedWhileTheLockFileWasGoneTakesOver()
    {
        NoteChannel older(m_settings);
        QCOMPARE(older.claim(), NoteChannel::Claim::Ours);
        QSignalSpy handOver(&older, &NoteChannel::anotherNoteTookOver);
        QVERIFY(QFile::remove(m_settings + QStringLiteral(".lock")));
        NoteChannel newer(m_settings);
        QCOMPARE(newer.claim(), NoteChannel::Claim::Ours);
        QSignalSpy newerCommands(&newer, &NoteChannel::commandReceived);
        QTRY_COMPARE_WITH_TIMEOUT(handOver.size(), 1, 5000);
        OtherStart other(m_settings, NoteCommand::Hide);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 5000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Done);
        QCOMPARE(newerCommands.size(), 1);
    }

    // A socket in the place the lock file names, made by a program other than the one that holds
    // the lock (another program of the user's, or one left by a note that handed over): a start
    // says nothing to it, and says why it could not reach the note.
    void onlyTheLockHolderIsTold()
    {
        const QString impostorPlace = m_runtime->filePath(QStringLiteral("impostor.socket"));
        ChannelListener impostor;
        QVERIFY2(impostor.listen(impostorPlace), qPrintable(impostor.errorString()));
        int commandsHeard = 0;
        connect(&impostor, &ChannelListener::newConnection, this, [&] {
            while (ChannelConnection *client = impostor.nextPendingConnection()) {
                client->setParent(&impostor);
                connect(client, &ChannelConnection::readyRead, client, [&, client] {
                    if (!client->canReadLine())
                        return;
                    client->readLine(NoteChannel::maxLine);
                    ++commandsHeard;
                    client->answerAndClose(noteAnswerLine({NoteAnswer::Kind::Done, {}}));
                });
            }
        });

        // The lock is held by another program, which names the impostor's socket.
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            QString lockError;
            std::unique_ptr<NoteLock> lock = openNoteLock(m_settings, true, lockError);
            if (lock && lock->take(lockError) == NoteLock::Take::Taken) {
                lock->publishAddress("socket " + QFile::encodeName(impostorPlace) + "\nprocess " +
                                     QByteArray::number(qint64(::getpid())) + '\n');
                static_cast<void>(::write(ready[1], "x", 1));
            }
            ::pause();
            ::_exit(0);
        }
        QVERIFY(holder > 0);
        const auto endHolder = qScopeGuard([holder] {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        });
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);

        OtherStart other(m_settings, NoteCommand::Hide);
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), 10000);
        QCOMPARE(other.result(), NoteChannel::Outcome::Unreachable);
        QVERIFY2(other.error().contains(QStringLiteral("not the note that holds the lock")),
                 qPrintable(other.error()));
        QCOMPARE(commandsHeard, 0);
    }

    // A crowd of clients that say nothing holds only a few of the note's descriptors at a time:
    // the rest wait in the socket's own queue for their turn.
    void crowdHoldsFewDescriptors()
    {
        const auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::Files | QDir::System)
                .size();
        };
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        const qsizetype before = openDescriptors();
        constexpr int kCrowd = 100;
        std::vector<std::unique_ptr<QLocalSocket>> crowd;
        for (int i = 0; i < kCrowd; ++i) {
            crowd.push_back(std::make_unique<QLocalSocket>());
            crowd.back()->connectToServer(serverName());
            QVERIFY(crowd.back()->waitForConnected(1000));
        }
        // The clients' own ends are the test's; the note's ends are the rest: those it serves
        // (8) and those its listener accepted ahead (16), with a few to spare.
        qsizetype most = 0;
        for (int look = 0; look < 10; ++look) {
            QTest::qWait(50);
            most = std::max(most, openDescriptors() - before - kCrowd);
        }
        QVERIFY2(most <= 28, qPrintable(QString::number(most)));
    }

    // More starts at once than the note serves at once: every one is answered, none is reset.
    void manyStartsAtOnce()
    {
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QSignalSpy commands(&note, &NoteChannel::commandReceived);
        std::vector<std::unique_ptr<OtherStart>> starts;
        for (int i = 0; i < 20; ++i)
            starts.push_back(std::make_unique<OtherStart>(m_settings, NoteCommand::Show));
        for (auto &start : starts) {
            QTRY_VERIFY_WITH_TIMEOUT(start->finished(), 10000);
            QCOMPARE(start->result(), NoteChannel::Outcome::Done);
        }
        QTRY_COMPARE(commands.size(), 20);
    }

    // A note that does not run (stopped, or stuck): every command, a close too, ends within the
    // answer time and says that the note may still carry it out.
    void noteThatDoesNotRun_data()
    {
        QTest::addColumn<NoteCommand>("command");
        QTest::newRow("show") << NoteCommand::Show;
        QTest::newRow("close") << NoteCommand::Close;
    }
    void noteThatDoesNotRun()
    {
        QFETCH(NoteCommand, command);
        NoteChannel note(m_settings);
        QCOMPARE(note.claim(), NoteChannel::Claim::Ours);
        QElapsedTimer clock;
        clock.start();
        OtherStart other(m_settings, command);
        // The note's event loop does not run meanwhile.
        while (!other.finished() && clock.elapsed() < 10000)
            QThread::msleep(20);
        QCOMPARE(other.result(), NoteChannel::Outcome::Unreachable);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(other.error().contains(QStringLiteral("may carry it out later")),
                 qPrintable(other.error()));
    }

    // A close that waits for the note's save is not pushed out by a crowd that comes meanwhile.
    void closeWaitsThroughACrowd()
    {
        auto note = std::make_unique<NoteChannel>(m_settings);
        QCOMPARE(note->claim(), NoteChannel::Claim::Ours);
        std::vector<std::unique_ptr<QLocalSocket>> crowd;
        connect(note.get(), &NoteChannel::commandReceived, this, [&](NoteCommand) {
            // The save takes a while, and the event loop runs meanwhile (a box on the screen).
            for (int i = 0; i < 20; ++i) {
                crowd.push_back(std::make_unique<QLocalSocket>());
                crowd.back()->connectToServer(serverName());
            }
            QEventLoop saving;
            QTimer::singleShot(1000, &saving, &QEventLoop::quit);
            saving.exec();
            note->closeDone();
        });
        OtherStart close(m_settings, NoteCommand::Close);
        QTRY_VERIFY_WITH_TIMEOUT(crowd.size() == 20, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!close.finished() || close.result() == NoteChannel::Outcome::Done,
                                 3000);
        note.reset(); // the note's program ends
        QTRY_VERIFY_WITH_TIMEOUT(close.finished(), 5000);
        QCOMPARE(close.result(), NoteChannel::Outcome::Done);
    }
};

QTEST_GUILESS_MAIN(tst_NoteChannel)
#include "tst_NoteChannel.moc"
