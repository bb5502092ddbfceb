// SPDX-License-Identifier: MIT
#include "FailDevice.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// AddressSanitizer's shadow memory takes more address space than any limit this test sets; gcc
// and clang say they build with it in different ways.
#if defined(__SANITIZE_ADDRESS__)
#define PINLET_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINLET_UNDER_ASAN
#endif
#endif
#endif

Q_DECLARE_METATYPE(IniFile::SaveError)
Q_DECLARE_METATYPE(IniFile::LoadError)

namespace
{

// The bytes of a new file: with the system's line ends (CR LF on Windows).
QByteArray withSystemLineEnds(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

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
        QCOMPARE(readAll(path), withSystemLineEnds("[form]\ntop=1\n"));
        QVERIFY(IniFile::save(path, documentWith("2")));
        QCOMPARE(readAll(path), withSystemLineEnds("[form]\ntop=2\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"a.ini"});
    }

    void saveFollowsASymbolicLink()
    {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shell shortcut on Windows, which no file function follows; a "
              "symbolic link there needs a privilege or developer mode, and wine makes none");
#endif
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
        const IniFile::Saved saved = IniFile::save(path, documentWith(QString(newSize, u'x')));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(saved.error, IniFile::SaveError::WriteFailed);
        QVERIFY(!saved.errorString.isEmpty());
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
        QCOMPARE(IniFile::save(path, documentWith("1")).error, IniFile::SaveError::NotARegularFile);
        QVERIFY(QFileInfo(path).isDir());

        // A folder that does not exist.
        QCOMPARE(IniFile::save(dir().filePath("no/such/folder/a.ini"), documentWith("1")).error,
                 IniFile::SaveError::CannotCreate);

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

    // A full disk met at every byte of the new file: nothing is written, the old file stays whole
    // and no temporary file is left behind.
    void aFailedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::newRow("nothing fits") << qint64(0);
        QTest::newRow("one byte fits") << qint64(1);
        QTest::newRow("half fits") << qint64(newFile().size() / 2);
        QTest::newRow("all but the last byte fit") << qint64(newFile().size() - 1);
    }
    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(qint64, capacity);
        const QString path = dir().filePath("Pinlet.ini");
        const QByteArray old = "[form]\ntop=1\n";
        writeAll(path, old);
        int failures = 0;
        const IniFile::Saved saved = IniFile::saveBytes(path, newFile(), [&](QIODevice *file) {
            return std::make_unique<FailDevice>(file, capacity, &failures);
        });
        QCOMPARE(saved.error, IniFile::SaveError::WriteFailed);
        QVERIFY(saved.errorString.contains("No space left"));
        QVERIFY(failures > 0);
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"Pinlet.ini"});
    }

    void aWriteThatFitsIsSaved()
    {
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, "[form]\ntop=1\n");
        const IniFile::Saved saved = IniFile::saveBytes(path, newFile(), [](QIODevice *file) {
            return std::make_unique<FailDevice>(file, newFile().size());
        });
        QVERIFY(saved);
        QCOMPARE(readAll(path), newFile());
    }

    // Written in place (a folder that takes no new file): a failure says whether the old content
    // is back, which it is whenever it fits where it stood.
    void inPlaceWriteSaysWhatIsLeft_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<IniFile::SaveError>("error");
        QTest::addColumn<bool>("oldContentBack");
        const qint64 oldSize = oldInPlace().size();
        QTest::newRow("fits") << qint64(newFile().size()) << IniFile::SaveError::None << false;
        QTest::newRow("the old content fits") << oldSize << IniFile::SaveError::WriteFailed << true;
        // The put-back fails too; what the file holds then is not known, only that it says so.
        QTest::newRow("not even the old content fits")
            << oldSize - 1 << IniFile::SaveError::NotPutBack << false;
    }
    void inPlaceWriteSaysWhatIsLeft()
    {
        QFETCH(qint64, capacity);
        QFETCH(IniFile::SaveError, error);
        QFETCH(bool, oldContentBack);
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, oldInPlace());
        const IniFile::Saved saved = IniFile::writeInPlace(path, newFile(), [&](QIODevice *file) {
            return std::make_unique<FailDevice>(file, capacity);
        });
        QCOMPARE(saved.error, error);
        if (error == IniFile::SaveError::None)
            QCOMPARE(readAll(path), newFile());
        else if (error == IniFile::SaveError::WriteFailed)
            QCOMPARE(readAll(path), oldInPlace());
        QCOMPARE(error == IniFile::SaveError::WriteFailed, oldContentBack);
    }

    // What a save may write, a start reads back: a file past the limit is refused, not written.
    void aFileTooLargeIsNotWritten()
    {
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, "[edit]\ntext=old\n");
        const IniFile::Saved saved =
            IniFile::saveBytes(path, QByteArray(qsizetype(IniFile::kMaxBytes + 1), 'x'));
        QCOMPARE(saved.error, IniFile::SaveError::TooLarge);
        QCOMPARE(readAll(path), QByteArray("[edit]\ntext=old\n"));
        // Right at the limit it is written, and read back.
        QVERIFY(IniFile::saveBytes(path, QByteArray(qsizetype(IniFile::kMaxBytes), 'x')));
        QVERIFY(IniFile::load(path));
    }

    void unreadableFilesSayWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<IniFile::LoadError>("error");
        QTest::newRow("folder") << "folder" << IniFile::LoadError::NotARegularFile;
        QTest::newRow("too large") << "large" << IniFile::LoadError::TooLarge;
    }
    void unreadableFilesSayWhy()
    {
        QFETCH(QString, kind);
        QFETCH(IniFile::LoadError, error);
        const QString path = dir().filePath("Pinlet.ini");
        if (kind == "folder") {
            QVERIFY(QDir(dir().path()).mkdir("Pinlet.ini"));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(IniFile::kMaxBytes + 1));
        }
        const IniFile::Loaded loaded = IniFile::read(path);
        QVERIFY(!loaded.document);
        QCOMPARE(loaded.error, error);
        QVERIFY(!loaded.errorString.isEmpty());
    }

    // Too little memory to read the file: it counts as unread (never written over), not as an
    // empty file that a save would fill with the note's values alone.
    void outOfMemoryIsUnreadNotEmpty()
    {
#if defined(Q_OS_LINUX) && !defined(PINLET_UNDER_ASAN)
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, "[edit]\ntext=" + QByteArray(16 * 1024 * 1024, 'x') + "\n");
        QFile statm("/proc/self/statm");
        QVERIFY(statm.open(QIODevice::ReadOnly));
        const rlim_t inUse =
            statm.readAll().split(' ').first().toULongLong() * rlim_t(getpagesize());
        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_AS, &previous) == 0);
        rlimit limited = previous;
        limited.rlim_cur = inUse + 8 * 1024 * 1024; // room for less than the file
        QVERIFY(setrlimit(RLIMIT_AS, &limited) == 0);
        const IniFile::Loaded loaded = IniFile::read(path);
        setrlimit(RLIMIT_AS, &previous);
        QVERIFY(!loaded.document);
        QCOMPARE(loaded.error, IniFile::LoadError::OutOfMemory);
#else
        QSKIP("needs an address-space limit that the sanitizer's shadow memory does not exceed");
#endif
    }

    // A save that expects the rename to hand back what it last wrote, and is handed back
    // another program's write instead, puts that write back in place; but a write that landed
    // on top of the save's own file in that moment is newer than both and stays.
    void aPutBackNeverUndoesAWriteOnTop_data()
    {
        QTest::addColumn<QString>("onTop");
        QTest::addColumn<bool>("putBack");
        QTest::newRow("nothing on top") << QString() << true;
        QTest::newRow("a new file renamed over it") << "renamed" << false;
        QTest::newRow("written in place") << "in place" << false;
    }
    void aPutBackNeverUndoesAWriteOnTop()
    {
        QFETCH(QString, onTop);
        QFETCH(bool, putBack);
        const QString path = dir().filePath("Pinlet.ini");
        const QByteArray lastWritten = "[edit]\ntext=what the save wrote last\n";
        const QByteArray other = "[edit]\ntext=another program's write\n";
        const QByteArray newer = "[edit]\ntext=another program's write on top of the save's\n";
        writeAll(path, lastWritten);
        IniFile::ReplaceHooks hooks;
        hooks.beforeReplace = [&] {
            QSaveFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(other);
            QVERIFY(f.commit());
        };
        hooks.afterExchange = [&] {
            if (onTop == "renamed") {
                QSaveFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(newer);
                QVERIFY(f.commit());
            } else if (onTop == "in place") {
                writeAll(path, newer);
            }
        };
        const IniFile::Replaced replaced =
            IniFile::replace(path, newFile(), hooks, std::nullopt, &lastWritten);
        QVERIFY(replaced.saved);
        QCOMPARE(replaced.putBack, putBack);
        QCOMPARE(replaced.previous, std::optional<QByteArray>(other)); // for the caller to merge
        QCOMPARE(readAll(path), putBack ? other : newer);
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"Pinlet.ini"});
    }

    // What the rename hands back is what stood there, byte for byte, unless it is exactly what the
    // caller expected: that is compared a slice at a time, not read, and said to be so. The
    // caller expects bytes, or a document as it was read (a UTF-16 file's bytes made again from
    // its text as the comparison goes).
    void whatIsHandedBackIsWhatStoodThere_data()
    {
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("standing");
        QTest::addColumn<bool>("asDocument");
        const QByteArray small = "[edit]\ntext=what the save read\n";
        QByteArray large = "[edit]\ntext=" + QByteArray(3 * 1024 * 1024, 'x') + "\n";
        QByteArray largeEnd = large;
        largeEnd[largeEnd.size() - 2] = 'y';
        QByteArray largeMiddle = large;
        largeMiddle[1024 * 1024 + 7] = 'y';
        const QByteArray utf16 =
            "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(
                             "[edit]\ntext=" + QString(700 * 1024, QChar(0x3042)) + "\n"));
        QByteArray utf16Middle = utf16;
        utf16Middle[1024 * 1024 + 8] = 'y';
        for (const bool asDocument : {false, true}) {
            const QByteArray given = asDocument ? ", given as a document" : "";
            QTest::newRow("as expected" + given) << small << small << asDocument;
            QTest::newRow("as expected, of many slices" + given) << large << large << asDocument;
            QTest::newRow("the same size, other bytes" + given)
                << small << QByteArray("[edit]\ntext=what another one wrote\n").left(small.size())
                << asDocument;
            QTest::newRow("another byte in a middle slice" + given)
                << large << largeMiddle << asDocument;
            QTest::newRow("another byte in the last slice" + given)
                << large << largeEnd << asDocument;
            QTest::newRow("UTF-16, as expected" + given) << utf16 << utf16 << asDocument;
            QTest::newRow("UTF-16, another byte in a middle slice" + given)
                << utf16 << utf16Middle << asDocument;
        }
        QTest::newRow("shorter") << small << small.chopped(1) << false;
        QTest::newRow("longer") << small << small + "more=1\n" << false;
        QTest::newRow("nothing expected") << QByteArray() << small << false;
    }
    void whatIsHandedBackIsWhatStoodThere()
    {
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, standing);
        QFETCH(bool, asDocument);
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, standing);
        const IniDocument read = IniDocument::fromBytes(expected);
        const IniFile::NewContent likely =
            asDocument ? IniFile::NewContent(read) : IniFile::NewContent(expected);
        const IniFile::Replaced replaced =
            IniFile::replace(path, newFile(), {}, std::nullopt, nullptr, {}, &likely);
        QVERIFY(replaced.saved);
        QVERIFY(replaced.previousKnown);
        QCOMPARE(replaced.previousAsLikely, standing == expected);
        if (replaced.previousAsLikely && asDocument)
            QCOMPARE(replaced.previous, std::nullopt);
        else
            QCOMPARE(replaced.previous, std::optional<QByteArray>(standing));
        QCOMPARE(readAll(path), newFile());
    }

    // A UTF-16 file with its mark is made UTF-8 as it is read, never held whole beside its text:
    // the document is the one its bytes make, and gives them back exactly; a file whose text
    // does not give them back is read whole, as before.
    void utf16IsReadAsItsBytesRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        const auto le = [](const QString &text) {
            return QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
        };
        const QString memo =
            QStringLiteral("; メモ\r\n[form]\r\ntop=10\r\n[edit]\r\ntext=日本語\r\n");
        // A surrogate pair split by the edge of the first slice read past the mark.
        const QString head = QStringLiteral("[edit]\r\ntext=");
        const QString split = head + QString(128 * 1024 - 1 - head.size(), QChar(0x3042)) +
                              QStringLiteral("\U0001F4CC\r\n");
        QTest::newRow("LE") << "\xFF\xFE" + le(memo);
        QTest::newRow("BE") << "\xFE\xFF" +
                                   QByteArray(QStringEncoder(QStringConverter::Utf16BE)(memo));
        QTest::newRow("a pair split between slices") << "\xFF\xFE" + le(split);
        QTest::newRow("the mark alone") << QByteArray("\xFF\xFE");
        QTest::newRow("a lone surrogate") << "\xFF\xFE" + le(memo) + QByteArray("\x00\xD8", 2);
        QTest::newRow("an odd byte at the end") << "\xFF\xFE" + le(memo) + QByteArray("x");
        QTest::newRow("a second mark") << "\xFF\xFE\xFF\xFE" + le(memo);
        QTest::newRow("without a mark") << le(memo);
    }
    void utf16IsReadAsItsBytesRead()
    {
        QFETCH(QByteArray, file);
        const QString path = dir().filePath("Pinlet.ini");
        writeAll(path, file);
        std::optional<IniDocument> read = IniFile::load(path);
        QVERIFY(read);
        IniDocument fromBytes = IniDocument::fromBytes(file);
        QCOMPARE(read->originalBytes(), file);
        QCOMPARE(read->lines(), fromBytes.lines());
        QCOMPARE(read->value("edit", "text"), fromBytes.value("edit", "text"));
        read->setValue("form", "left", "20");
        fromBytes.setValue("form", "left", "20");
        QCOMPARE(read->toBytes(), fromBytes.toBytes());
    }

private:
    static QByteArray newFile()
    {
        return "; kept\n[form]\ntop=2\nleft=3\n[edit]\ntext=the new memo, longer than before\n";
    }
    static QByteArray oldInPlace()
    {
        return "[form]\ntop=1\n[edit]\ntext=old\n";
    }

    QTemporaryDir &dir()
    {
        return *m_folder;
    }
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_APPLESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
