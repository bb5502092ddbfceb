// SPDX-License-Identifier: MIT
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/RescueFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Drives RescueFiles against a fresh temporary folder for each test: keep writes a copy of a
// note's settings into the rescue folder and reports its path or why it failed, and
// newerThanSettings lists the rescue files on disk that are younger than the settings file.
class tst_RescueFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsBackAsTheSettingsItKeeps();
    void isTheUsersAloneWhateverTheUmask();
    void twoSettingsFilesNeverShareOne();
    void neverWritesOverOneItDidNotWrite();
    void replacesItsOwnWithTheNewerState();
    void saysWhyWhenItsFolderCannotBeMade();
    void newerThanSettings_data();
    void newerThanSettings();

private:
    NoteSettings typed(const QString &text) const;
    void makeFile(const QString &path, const QDateTime &changed);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
    QString m_folder;
    // The same moment goes to every keep, so two keeps within one test differ only in settings
    // path, settings and the instance that writes them.
    const QDateTime m_when = QDateTime(QDate(2026, 12, 14), QTime(18, 30));
};

void tst_RescueFiles::init()
{
    // Replacing the pointer deletes the previous test's directory, so no rescue file survives into
    // the next test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Neither note/ nor state/ exists yet: keep must make the rescue folder itself, and only
    // newerThanSettings creates the settings file, through makeFile.
    m_settings = m_dir->filePath(QStringLiteral("note/Pinlet.ini"));
    m_folder = m_dir->filePath(QStringLiteral("state/Pinlet"));
}

NoteSettings tst_RescueFiles::typed(const QString &text) const
{
    NoteSettings settings;
    settings.text = text;
    settings.left = 321;
    settings.width = 345;
    // 0x80FF0000 is above the qint32 maximum, so the cast yields a negative number and the round
    // trip also covers a negative value.
    settings.colorF = qint32(0x80FF0000);
    return settings;
}

void tst_RescueFiles::makeFile(const QString &path, const QDateTime &changed)
{
    // The mkpath result is not checked; where the file is "state", its parent is the temporary
    // directory, which already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[edit]\ntext=x\n");
    QVERIFY(file.flush()); // the write would stamp the file again after its time is set
    // The file closes when it goes out of scope; the stamp set here is what the newerThanSettings
    // rows are built on.
    QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

void tst_RescueFiles::readsBackAsTheSettingsItKeeps()
{
    RescueFiles rescue(m_folder);
    // Leading and trailing spaces, quotes, a comma and non-ASCII text must all survive the ini
    // round trip for the whole NoteSettings to compare equal below.
    const NoteSettings settings = typed(QStringLiteral(" 明日 10時、\"会議\" "));
    const RescueFiles::Kept kept = rescue.keep(m_settings, settings, m_when);
    QVERIFY2(kept, qPrintable(kept.errorString));
    QCOMPARE(QFileInfo(kept.path).absolutePath(), m_folder);
    const IniFile::Loaded loaded = IniFile::read(kept.path);
    QVERIFY(loaded.document);
    QCOMPARE(NoteSettingsFile::read(*loaded.document), settings);
    // The user can tell which note it keeps.
    QVERIFY(loaded.document->lines().constFirst().contains(QDir::toNativeSeparators(m_settings)));
}

void tst_RescueFiles::isTheUsersAloneWhateverTheUmask()
{
#ifdef Q_OS_UNIX
    // With umask 022, a file made with default modes would be readable by group and others; the
    // old mask is restored before any check can return early.
    const mode_t before = ::umask(022);
    RescueFiles rescue(m_folder);
    const RescueFiles::Kept kept = rescue.keep(m_settings, typed(QStringLiteral("a")), m_when);
    ::umask(before);
    QVERIFY2(kept, qPrintable(kept.errorString));
    // Qt reports the current user's bits alongside the owner's, so those are masked out; what
    // remains must be exactly owner read and write, with no group, other or execute bit.
    QCOMPARE(QFile::permissions(kept.path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
#else
    QSKIP("Windows: the file takes the access list of the user's local application data");
#endif
}

void tst_RescueFiles::twoSettingsFilesNeverShareOne()
{
    RescueFiles rescue(m_folder);
    const QString other = m_dir->filePath(QStringLiteral("other/Pinlet.ini"));
    const RescueFiles::Kept first = rescue.keep(m_settings, typed(QStringLiteral("one")), m_when);
    // Both keeps use the same moment, so only the settings path can tell the two rescue files
    // apart.
    const RescueFiles::Kept second = rescue.keep(other, typed(QStringLiteral("two")), m_when);
    QVERIFY(first && second);
    QVERIFY(first.path != second.path);
    QCOMPARE(NoteSettingsFile::read(*IniFile::load(first.path)).text, QStringLiteral("one"));
    // The same file however its path is written.
    QCOMPARE(RescueFiles::baseName(m_dir->filePath(QStringLiteral("note/../note/Pinlet.ini"))),
             RescueFiles::baseName(m_settings));
}

void tst_RescueFiles::neverWritesOverOneItDidNotWrite()
{
    // A rescue of an earlier run, which the user may not have seen: this run's note holds older
    // text than it does.
    RescueFiles earlierRun(m_folder);
    const RescueFiles::Kept earlier =
        earlierRun.keep(m_settings, typed(QStringLiteral("typed last time")), m_when);
    QVERIFY(earlier);
    // A second instance on the same folder stands for a later run: it must not treat the first
    // instance's file as its own, so it picks the next free name, ending in -2.
    RescueFiles thisRun(m_folder);
    const RescueFiles::Kept now =
        thisRun.keep(m_settings, typed(QStringLiteral("typed this time")), m_when);
    QVERIFY2(now, qPrintable(now.errorString));
    QVERIFY(now.path != earlier.path);
    QVERIFY(now.path.endsWith(QStringLiteral("-2.ini")));
    QCOMPARE(NoteSettingsFile::read(*IniFile::load(earlier.path)).text,
             QStringLiteral("typed last time"));
    QCOMPARE(NoteSettingsFile::read(*IniFile::load(now.path)).text,
             QStringLiteral("typed this time"));
}

void tst_RescueFiles::replacesItsOwnWithTheNewerState()
{
    RescueFiles rescue(m_folder);
    const RescueFiles::Kept first = rescue.keep(m_settings, typed(QStringLiteral("a")), m_when);
    // The same instance keeping the same settings path writes over its own file in place.
    const RescueFiles::Kept second = rescue.keep(m_settings, typed(QStringLiteral("ab")), m_when);
    QVERIFY(first && second);
    QCOMPARE(second.path, first.path);
    QCOMPARE(NoteSettingsFile::read(*IniFile::load(second.path)).text, QStringLiteral("ab"));
    // Hidden files are counted too, so a leftover temporary file beside the rescue would fail the
    // test.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_RescueFiles::saysWhyWhenItsFolderCannotBeMade()
{
    // A file stands where the folder would be made.
    makeFile(m_dir->filePath(QStringLiteral("state")), m_when);
    RescueFiles rescue(m_folder);
    const RescueFiles::Kept kept = rescue.keep(m_settings, typed(QStringLiteral("a")), m_when);
    QVERIFY(!kept);
    QVERIFY(kept.path.isEmpty());
    // The reason must name the folder in native separators, as the user would see it.
    QVERIFY2(kept.errorString.contains(QDir::toNativeSeparators(m_folder)),
             qPrintable(kept.errorString));
}

void tst_RescueFiles::newerThanSettings_data()
{
    QTest::addColumn<bool>("settingsThere");
    QTest::addColumn<int>("settingsAge");     // seconds before the rescue files were written
    QTest::addColumn<QStringList>("rescues"); // name suffixes, oldest first
    QTest::addColumn<QStringList>("told");

    const QStringList both{QStringLiteral(""), QStringLiteral("-2")};
    // With rescue files stamped at written and written+1s, age 60 puts the settings at
    // written-60s, older than both, so both are listed; age -60 puts it at written+60s, newer than
    // both, so none is.
    QTest::newRow("settings file older") << true << 60 << both << both;
    QTest::newRow("settings file saved since") << true << -60 << both << QStringList();
    QTest::newRow("no settings file") << false << 0 << both << both;
    QTest::newRow("no rescue") << true << 60 << QStringList() << QStringList();
    // A file named base + "x.ini" only starts with the base name, and it is not listed.
    QTest::newRow("another name beside it")
        << true << 60 << QStringList{QStringLiteral("x")} << QStringList();
}

void tst_RescueFiles::newerThanSettings()
{
    QFETCH(bool, settingsThere);
    QFETCH(int, settingsAge);
    QFETCH(QStringList, rescues);
    QFETCH(QStringList, told);

    // Ten minutes back, so every stamp set below stays in the past.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-600);
    if (settingsThere)
        makeFile(m_settings, written.addSecs(-settingsAge));
    const QString base = m_folder + u'/' + RescueFiles::baseName(m_settings);
    int order = 0;
    // Each rescue is one second younger than the one before it, and QCOMPARE on lists also checks
    // that the result comes oldest first.
    for (const QString &suffix : rescues)
        makeFile(base + suffix + QStringLiteral(".ini"), written.addSecs(order++));

    QStringList expected;
    for (const QString &suffix : told)
        expected << QFileInfo(base + suffix + QStringLiteral(".ini")).absoluteFilePath();
    // A fresh instance that wrote nothing: the listing comes from what is on disk alone.
    QCOMPARE(RescueFiles(m_folder).newerThanSettings(m_settings), expected);
}

// Runs under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_RescueFiles)
#include "tst_RescueFiles.moc"
