#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    void init() { QVERIFY(m_dir.isValid()); }

    void missingFileReadsEmpty()
    {
        const IniDocument doc = IniFile::load(m_dir.filePath("none.ini"));
        QVERIFY(doc.lines().isEmpty());
    }

    void saveCreatesAndReplaces()
    {
        const QString path = m_dir.filePath("a.ini");
        QVERIFY(IniFile::save(path, documentWith("1")));
        QCOMPARE(readAll(path), QByteArray("[form]\ntop=1\n"));
        QVERIFY(IniFile::save(path, documentWith("2")));
        QCOMPARE(readAll(path), QByteArray("[form]\ntop=2\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"a.ini"});
    }

    void saveFollowsASymbolicLink()
    {
        const QString real = m_dir.filePath("real.ini");
        const QString link = m_dir.filePath("link.ini");
        writeAll(real, "[form]\ntop=1\n");
        QVERIFY(QFile::link(real, link));
        QVERIFY(IniFile::save(link, documentWith("9")));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("[form]\ntop=9\n"));
    }

    void failedSaveLeavesTheOldFile()
    {
        // A folder in the file's place cannot be written over, even by root.
        const QString path = m_dir.filePath("Pinlet.ini");
        QVERIFY(QDir(m_dir.path()).mkdir("Pinlet.ini"));
        QVERIFY(!IniFile::save(path, documentWith("1")));
        QVERIFY(QFileInfo(path).isDir());

        // A folder that does not exist.
        QVERIFY(!IniFile::save(m_dir.filePath("no/such/folder/a.ini"), documentWith("1")));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_APPLESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
