// SPDX-License-Identifier: MIT
// Where the settings file lies: beside the program in a portable folder, in the user's
// configuration folder for an installed program.
#include "platform/NoteLock.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_SettingsLocation : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("program")));
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("config")));
    }
    void cleanup() { m_root.reset(); }

    void rule_data()
    {
        QTest::addColumn<bool>("installedBuild");
        QTest::addColumn<QString>("besideProgram"); // "", "file" or "dangling link"
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("inConfigFolder");
        QTest::newRow("portable folder") << false << "" << true << false;
        QTest::newRow("portable folder with its file") << false << "file" << true << false;
        QTest::newRow("read-only folder with its file") << false << "file" << false << false;
        QTest::newRow("read-only folder, a link to a file to come")
            << false << "dangling link" << false << false;
        QTest::newRow("installed for all users by hand") << false << "" << false << true;
        QTest::newRow("installed build") << true << "" << false << true;
        QTest::newRow("installed build run by root") << true << "" << true << true;
        QTest::newRow("installed build beside a stray file") << true << "file" << true << true;
    }
    void rule()
    {
        QFETCH(bool, installedBuild);
        QFETCH(QString, besideProgram);
        QFETCH(bool, folderWritable);
        QFETCH(bool, inConfigFolder);
        const QString program = m_root->filePath(QStringLiteral("program"));
        const QString config = m_root->filePath(QStringLiteral("config"));
        if (besideProgram == u"file")
            QVERIFY(QFile(program + "/Pinlet.ini").open(QIODevice::WriteOnly));
        if (besideProgram == u"dangling link")
            QVERIFY(QFile::link(m_root->filePath("elsewhere.ini"), program + "/Pinlet.ini"));

        const SettingsLocation location =
            settingsLocationFor({program, "shown/program"}, installedBuild, folderWritable, config);
        QCOMPARE(location.inConfigFolder, inConfigFolder);
        if (inConfigFolder) {
            QCOMPARE(location.path, config + "/Pinlet/Pinlet.ini");
            QCOMPARE(location.shownAs, QDir::toNativeSeparators(config + "/Pinlet/Pinlet.ini"));
        } else {
            QCOMPARE(location.path, program + "/Pinlet.ini");
            QCOMPARE(location.shownAs, QStringLiteral("shown/program/Pinlet.ini"));
        }
    }

    // Dotfiles kept elsewhere: the configuration folder is a link. The note's lock, taken at its
    // start in Pinlet's folder (made then for it), is the one a later start finds once the first
    // save has made the file.
    void identityKeptWhenTheFolderIsMade()
    {
#ifdef Q_OS_WIN
        QSKIP("A folder behind a symbolic link (dotfiles kept elsewhere) is a Linux set-up: "
              "QFile::link makes a shell shortcut on Windows, which no path goes through");
#endif
        const QString real = m_root->filePath(QStringLiteral("config"));
        const QString link = m_root->filePath(QStringLiteral("dotfiles-link"));
        QVERIFY(QFile::link(real, link));
        const SettingsLocation before =
            settingsLocationFor({m_root->filePath("program"), {}}, true, false, link);
        QCOMPARE(before.shownAs, QDir::toNativeSeparators(link + "/Pinlet/Pinlet.ini"));

        QString error;
        QVERIFY2(makeSettingsFolder(before.path, &error), qPrintable(error));
        const auto note = openNoteLock(before.path, true, error);
        QVERIFY2(note, qPrintable(error));
        QCOMPARE(note->take(error), NoteLock::Take::Taken);
        QVERIFY(QFile(link + "/Pinlet/Pinlet.ini").open(QIODevice::WriteOnly));
        const SettingsLocation after =
            settingsLocationFor({m_root->filePath("program"), {}}, true, false, link);
        const auto later = openNoteLock(after.path, false, error);
        QVERIFY2(later, qPrintable(error));
        QCOMPARE(later->identity(), note->identity());
        QVERIFY(later->heldElsewhere());
    }

    void folderMadeForTheUserAlone()
    {
#ifdef Q_OS_WIN
        QSKIP("File modes are POSIX: on Windows the folder takes the access list of the user's "
              "profile, which QFile::permissions does not read (and wine has none)");
#endif
        const QString config = m_root->filePath(QStringLiteral("fresh/.config"));
        const QString file = config + "/Pinlet/Pinlet.ini";
        QString error;
        QVERIFY2(makeSettingsFolder(file, &error), qPrintable(error));
        for (const QString &folder : {config, config + "/Pinlet"}) {
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
            QCOMPARE(QFile::permissions(folder) & QFile::Permissions(0x7077),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // A folder that is there is left as it is.
        QVERIFY(QFile::setPermissions(config + "/Pinlet",
                                      QFile::permissions(config + "/Pinlet") | QFile::ReadGroup));
        QVERIFY(makeSettingsFolder(file));
        QVERIFY(QFile::permissions(config + "/Pinlet") & QFile::ReadGroup);
    }

    // The XDG rules: a relative path in the variable counts as not set, and without HOME (a
    // service, env -i) the account's own home folder is used, never the working folder or "/".
    void xdgFolders_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/x/config") << QByteArray("/home/u") << "/x/config";
        QTest::newRow("not set") << QByteArray() << QByteArray("/home/u") << "/home/u/.config";
        QTest::newRow("relative: ignored")
            << QByteArray("rel") << QByteArray("/home/u") << "/home/u/.config";
        QTest::newRow("no HOME") << QByteArray() << QByteArray() << "/account/.config";
        QTest::newRow("relative HOME") << QByteArray() << QByteArray("h") << "/account/.config";
        QTest::newRow("both relative") << QByteArray("r") << QByteArray("h") << "/account/.config";
    }
    void xdgFolders()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        QCOMPARE(
            xdgFolderFor(variable, home, QStringLiteral("/account"), QStringLiteral(".config")),
            expected);
    }

    // A settings folder that cannot be made is named, so that the start can say which.
    void folderThatCannotBeMadeIsNamed()
    {
        // A file where the folder should be.
        QVERIFY(QFile(m_root->filePath("config/Pinlet")).open(QIODevice::WriteOnly));
        QString error;
        QVERIFY(!makeSettingsFolder(m_root->filePath("config/Pinlet/sub/Pinlet.ini"), &error));
        QCOMPARE(error, m_root->filePath("config/Pinlet/sub"));
    }

    // The note's start asks for the program's folder before the application exists: it is the
    // executable's own folder then too, or a portable note would keep its memo elsewhere.
    void programFolderBeforeTheApplication()
    {
        QVERIFY(!QCoreApplication::instance());
        const ProgramFolder folder = programFolder();
        QVERIFY2(QDir::isAbsolutePath(folder.path), qPrintable(folder.path));
#ifdef Q_OS_WIN
        const QString executable = QStringLiteral("tst_SettingsLocation.exe");
#else
        const QString executable = QStringLiteral("tst_SettingsLocation");
#endif
        QVERIFY2(QFileInfo::exists(folder.path + u'/' + executable), qPrintable(folder.path));
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_APPLESS_MAIN(tst_SettingsLocation)
#include "tst_SettingsLocation.moc"
