// SPDX-License-Identifier: MIT
// A process killed while it saves the settings file never leaves a mix of two states, an
// empty file or half a file behind.
#include "FailDevice.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class tst_CrashSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pinlet.ini"));
        const QString padding(64 * 1024, u'p');
        QRandomGenerator random(20261212);
        int lastState = 0;
        for (int kill = 0; kill < 200; ++kill) {
            QProcess writer;
            // A writer that does not come up is not what this test looks for: under wine on a
            // busy machine a start now and then fails. It is tried again, and the reason said.
            bool started = false;
            for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
                writer.start(QStringLiteral(SETTINGS_WRITER), {path});
                started = writer.waitForStarted(60000);
                if (!started)
                    qWarning("the writer did not start (kill %d, try %d): %s", kill, attempt,
                             qPrintable(writer.errorString()));
            }
            QVERIFY2(started, qPrintable(writer.errorString()));
            QVERIFY(writer.waitForReadyRead(30000)); // its start-up is over; it is saving
            QTest::qSleep(int(random.bounded(1, 25)));
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished());

            const NoteSettings s =
                NoteSettingsFile::read(IniFile::load(path).value_or(IniDocument()));
            if (lastState == 0 && s == NoteSettings())
                continue; // killed before its first save was complete: no file yet
            QVERIFY2(s.top > 0, qPrintable(QStringLiteral("after kill %1").arg(kill)));
            QCOMPARE(s.left, s.top);
            QCOMPARE(s.width, s.top);
            QCOMPARE(s.colorF, s.top);
            QCOMPARE(s.colorM, s.top);
            QCOMPARE(s.height, s.top);
            QCOMPARE(s.text, QStringLiteral("state %1 ").arg(s.top) + padding);
            lastState = s.top;
        }
        QVERIFY(lastState > 0);
    }

    // A write that fails at any byte of the new content, as a full disk or a quota fails it:
    // every time the old file is whole, nothing else is left in the folder, and the save says
    // that nothing was written.
    void failingAtEveryByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pinlet.ini"));
        NoteSettings old;
        old.text = QStringLiteral("the old memo");
        IniDocument document;
        NoteSettingsFile::write(document, old);
        QVERIFY(IniFile::save(path, document));
        const QByteArray oldBytes = document.toBytes();

        NoteSettings next = old;
        next.text = QStringLiteral("the new memo, longer than the old one");
        next.left = 1234;
        NoteSettingsFile::write(document, next);
        const QByteArray newBytes = document.toBytes();
        for (qint64 capacity = 0; capacity < newBytes.size(); ++capacity) {
            const IniFile::Saved saved = IniFile::save(path, document, [&](QIODevice *file) {
                return std::make_unique<FailDevice>(file, capacity);
            });
            QCOMPARE(saved.error, IniFile::SaveError::WriteFailed);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), oldBytes);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("Pinlet.ini")});
        }
        QVERIFY(IniFile::save(path, document, [&](QIODevice *file) {
            return std::make_unique<FailDevice>(file, newBytes.size());
        }));
        QCOMPARE(NoteSettingsFile::read(*IniFile::load(path)), next);
    }
};

QTEST_APPLESS_MAIN(tst_CrashSafeSave)
#include "tst_CrashSafeSave.moc"
