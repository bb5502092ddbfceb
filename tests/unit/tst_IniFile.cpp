#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

IniDocument documentWith(const QString &top)
{
    IniDocument doc;
    doc.setValue("form", "top", top);
    return doc;
}

} // namespace

class tst_IniFile : public QObject
{
    Q_OBJECT
private slots:
    // A folder of its own for each test.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void missingFileReadsEmpty()
    {
        const auto doc = IniFile::load(dir().filePath("none.ini"));
        QVERIFY(doc);
        QVERIFY(doc->lines().isEmpty());
    }

    void aFileTooLargeIsNotRead()
    {
        // Sparse: it takes no room on the disk.
        const QString path = dir().filePath("large.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(IniFile::kMaxBytes + 1));
        f.close();
        QVERIFY(!IniFile::load(path));
    }

    void saveCreatesAndReplaces()
    {
        const QString path = dir().filePath("a.ini");
        QVERIFY(IniFile::save(path, documentWith("1")));
        QCOMPARE(readAll(path), QByteArray("[form]\ntop=1\n"));
        QVERIFY(IniFile::save(path, documentWith("2")));
        QCOMPARE(readAll(path), QByteArray("[form]\ntop=2\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"a.ini"});
    }

    void saveFollowsASymbolicLink()
    {
        const QString real = dir().filePath("real.ini");
        const QString link = dir().filePath("link.ini");
        writeAll(real, "[form]\ntop=1\n");
        QVERIFY(QFile::link(real, link));
        QVERIFY(IniFile::save(link, documentWith("9")));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("[form]\ntop=9\n"));
    }

    void failedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("newSize");
        // Small enough to sit in the write buffer: the failure shows only at the flush.
        QTest::newRow("buffered") << 1000;
        QTest::newRow("written at once") << 200000;
    }
    void failedSaveLeavesTheOldFile()
    {
#ifdef Q_OS_UNIX
        // A file-size limit (ulimit -f) fails the write as a full disk or a quota would, and
        // works without root. The program ignores SIGXFSZ so that it sees the error.
        QFETCH(int, newSize);
        const QString path = dir().filePath("Pinlet.ini");
        const QByteArray old = "[form]\ntop=1\n[edit]\ntext=the old memo\n";
        writeAll(path, old);

        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        rlimit limited = previous;
        limited.rlim_cur = 512;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        const bool saved = IniFile::save(path, documentWith(QString(newSize, u'x')));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!saved);
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"Pinlet.ini"});
#else
        QSKIP("needs a file-size limit");
#endif
    }

    void onlyARegularFileIsReplaced()
    {
        // A folder in the file's place cannot be written over, even by root.
        const QString path = dir().filePath("Pinlet.ini");
        QVERIFY(QDir(dir().path()).mkdir("Pinlet.ini"));
        QVERIFY(!IniFile::save(path, documentWith("1")));
        QVERIFY(QFileInfo(path).isDir());

        // A folder that does not exist.
        QVERIFY(!IniFile::save(dir().filePath("no/such/folder/a.ini"), documentWith("1")));

#ifdef Q_OS_UNIX
        // Behind a link, a FIFO (as a device node would) stays what it is: renaming a file over
        // it would destroy it.
        const QString fifo = dir().filePath("fifo");
        const QString link = dir().filePath("link.ini");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(QFile::link(fifo, link));
        QVERIFY(!IniFile::save(link, documentWith("1")));
        QVERIFY(!QFileInfo(fifo).isFile());
        QVERIFY(QFileInfo(fifo).exists());
#endif
    }

private:
    QTemporaryDir &dir()
    {
        return *m_folder;
    }
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_APPLESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
