// SPDX-License-Identifier: MIT
// The settings file's replace on Windows leaves nothing behind where it cannot be done: a file
// another program holds open without delete sharing, a read-only file; and it works past the old
// 260-character limit of paths.
#include "core/FileExchange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

namespace
{
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class tst_WindowsFileExchange : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_from = m_dir->filePath(QStringLiteral("Pinlet.ini.new"));
        m_to = m_dir->filePath(QStringLiteral("Pinlet.ini"));
        QVERIFY(writeFile(m_from, "new"));
        QVERIFY(writeFile(m_to, "old"));
    }
    void cleanup()
    {
        SetFileAttributesW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_to).utf16()),
            FILE_ATTRIBUTE_NORMAL);
        m_dir.reset();
    }

    void exchanges()
    {
        QCOMPARE(exchangeFile(m_from, m_to).outcome, FileExchanged::Outcome::Exchanged);
        QCOMPARE(readFile(m_to), QByteArray("new"));
        QCOMPARE(readFile(m_from), QByteArray("old"));
    }

    // A sync tool or a virus scanner reading the file, letting others read and write but not
    // delete: every try fails, and none leaves a file behind.
    void heldWithoutDeleteSharingLeavesNothing()
    {
        HANDLE reader =
            CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_to).utf16()),
                        GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(reader != INVALID_HANDLE_VALUE);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const FileExchanged exchanged = exchangeFile(m_from, m_to);
            QCOMPARE(exchanged.outcome, FileExchanged::Outcome::Failed);
            QVERIFY(!exchanged.errorString.isEmpty());
        }
        CloseHandle(reader);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"Pinlet.ini", "Pinlet.ini.new"}));
        QCOMPARE(readFile(m_to), QByteArray("old"));
    }

    // The new file took the read-only attribute of the old one: the replace says why it
    // failed, and the new file can be removed.
    void readOnlyFileIsOneClearFailure()
    {
        for (const QString &path : {m_to, m_from})
            QVERIFY(SetFileAttributesW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                FILE_ATTRIBUTE_READONLY));
        const FileExchanged exchanged = exchangeFile(m_from, m_to);
        QCOMPARE(exchanged.outcome, FileExchanged::Outcome::Failed);
        QVERIFY2(exchanged.errorString.contains(QLatin1String("read-only")),
                 qPrintable(exchanged.errorString));
        QVERIFY(QFile::remove(m_from));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"Pinlet.ini"});
        QCOMPARE(readFile(m_to), QByteArray("old"));
    }

    // Wine has no such limit: there this passes with or without the "\\?\" prefix.
    void pastTheOldPathLimit()
    {
        QString folder = m_dir->path();
        while (folder.size() < 300)
            folder += QStringLiteral("/a-folder-with-a-long-name");
        QVERIFY(QDir().mkpath(folder));
        const QString from = folder + QStringLiteral("/Pinlet.ini.new");
        const QString to = folder + QStringLiteral("/Pinlet.ini");
        QVERIFY(writeFile(from, "new"));
        QVERIFY(writeFile(to, "old"));
        const FileExchanged exchanged = exchangeFile(from, to);
        QCOMPARE(exchanged.outcome, FileExchanged::Outcome::Exchanged);
        QCOMPARE(readFile(to), QByteArray("new"));
        QCOMPARE(readFile(from), QByteArray("old"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_from;
    QString m_to;
};

QTEST_GUILESS_MAIN(tst_WindowsFileExchange)
#include "tst_WindowsFileExchange.moc"
