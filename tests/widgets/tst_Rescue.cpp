// SPDX-License-Identifier: MIT
// What the note keeps in its rescue file when its settings file cannot be saved, and what a start
// says of it.
#include "PinletFixture.h"

#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/RescueFiles.h"
#include "noteedit/NoteEdit.h"
#include "ui/NoteRescue.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

// Drives a note window whose settings file can be blocked, checking what RescueFiles keeps and
// which boxes the note shows.
class tst_Rescue : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets new windows and a rescue folder under the temporary directory, with the first
    // showing already done.
    void init();
    void cleanup();

    void aCloseThatCannotSaveNamesTheRescueFile();
    void anEndKeepsOnlyWhatItCouldNotSave_data();
    void anEndKeepsOnlyWhatItCouldNotSave();
    void aStartTellsOfARescueNewerThanTheSettings_data();
    void aStartTellsOfARescueNewerThanTheSettings();

private:
    QString rescuedText() const;
    // The settings file cannot be written: a folder stands in its place.
    void blockTheSettingsFile() const;

    // Temporary directory that holds the rescue folder. It is emptied after each test and removed
    // together with the object.
    QTemporaryDir m_state;
    std::unique_ptr<PinletWindows> m_windows;
    // Owned here and lent to the note window as a raw pointer, so it must outlive m_windows.
    std::unique_ptr<RescueFiles> m_rescue;
};

void tst_Rescue::init()
{
    m_windows = std::make_unique<PinletWindows>();
    m_rescue = std::make_unique<RescueFiles>(m_state.filePath(QStringLiteral("Pinlet")));
    // The note is given the rescue files before its first showing.
    m_windows->noteWindow()->setRescueFiles(m_rescue.get());
    QVERIFY(m_windows->showFirstTime());
}

void tst_Rescue::cleanup()
{
    // The windows are released before the rescue files, because the note window holds a pointer to
    // them.
    m_windows.reset();
    m_rescue.reset();
    // Emptying and remaking the directory gives the next test an empty rescue folder at the same
    // path.
    QDir(m_state.path()).removeRecursively();
    QDir().mkpath(m_state.path());
}

QString tst_Rescue::rescuedText() const
{
    // keptFor gives the rescue file kept for this settings path, or an empty string when there is
    // none.
    const QString kept = m_rescue->keptFor(m_windows->settingsPath());
    if (kept.isEmpty())
        return QString();
    // A file that cannot be loaded is read as an empty document.
    return NoteSettingsFile::read(IniFile::load(kept).value_or(IniDocument())).text;
}

void tst_Rescue::blockTheSettingsFile() const
{
    // A directory named Pinlet.ini in the settings folder makes writing the settings file fail.
    QVERIFY(QDir(m_windows->folder()).mkdir(QStringLiteral("Pinlet.ini")));
}

void tst_Rescue::aCloseThatCannotSaveNamesTheRescueFile()
{
    NoteWindow *note = m_windows->noteWindow();
    blockTheSettingsFile();
    note->noteEdit->setText(QStringLiteral("typed before the close"));
    // close() returns false: the close is refused when the settings cannot be saved, and the text
    // goes to the rescue file.
    QVERIFY(!note->close());
    QCOMPARE(rescuedText(), QStringLiteral("typed before the close"));
    // The last box must name the rescue file with native separators.
    const QString kept = QDir::toNativeSeparators(m_rescue->keptFor(m_windows->settingsPath()));
    QVERIFY2(m_windows->boxes.texts.last().contains(kept),
             qPrintable(m_windows->boxes.texts.last()));
}

void tst_Rescue::anEndKeepsOnlyWhatItCouldNotSave_data()
{
    QTest::addColumn<bool>("fileBlocked");
    QTest::addColumn<QString>("rescued");
    // A saved end keeps no rescue file, so rescuedText is empty.
    QTest::newRow("saved") << false << QString();
    QTest::newRow("not saved") << true << QStringLiteral("typed before the end");
}

void tst_Rescue::anEndKeepsOnlyWhatItCouldNotSave()
{
    QFETCH(bool, fileBlocked);
    QFETCH(QString, rescued);
    NoteWindow *note = m_windows->noteWindow();
    if (fileBlocked)
        blockTheSettingsFile();
    note->noteEdit->setText(QStringLiteral("typed before the end"));
    // What the session's end and a lost display do.
    note->saveBeforeTheEnd();
    rescueWhatIsUnsaved(*note, *m_rescue);
    QCOMPARE(rescuedText(), rescued);
    QCOMPARE(m_windows->boxes.texts.size(), 1); // the information box only: no box at the end
}

void tst_Rescue::aStartTellsOfARescueNewerThanTheSettings_data()
{
    QTest::addColumn<int>("rescueAge"); // seconds after the settings file changed
    QTest::addColumn<bool>("told");
    QTest::newRow("written after the settings file") << 60 << true;
    QTest::newRow("the settings file saved since") << -60 << false;
}

void tst_Rescue::aStartTellsOfARescueNewerThanTheSettings()
{
    QFETCH(int, rescueAge);
    QFETCH(bool, told);
    NoteWindow *note = m_windows->noteWindow();
    NoteSettings last;
    last.text = QStringLiteral("typed last time");
    // A second RescueFiles over the same folder writes a rescue file before the check runs. kept
    // is true on success and carries the file's path.
    const RescueFiles::Kept kept =
        RescueFiles(m_rescue->folder())
            .keep(note->settingsPath(), last, QDateTime::currentDateTime());
    QVERIFY(kept);
    m_windows->writeSettings("[edit]\ntext=saved\n");
    QFile settings(note->settingsPath());
    QVERIFY(settings.open(QIODevice::ReadWrite));
    // Sets the settings file's modification time rescueAge seconds before the rescue file's. With
    // 60 the settings are older, so the rescue is told of; with -60 they are newer, so it is not.
    QVERIFY(settings.setFileTime(QFileInfo(kept.path).lastModified().addSecs(-rescueAge),
                                 QFileDevice::FileModificationTime));
    settings.close();

    tellOfNewerRescueFiles(*note, *m_rescue);
    const QString shownPath = QDir::toNativeSeparators(kept.path);
    // One box comes from the first showing; a second appears only when the rescue is told of.
    QCOMPARE(m_windows->boxes.texts.size(), told ? 2 : 1);
    if (told) {
        QVERIFY2(m_windows->boxes.texts.last().contains(shownPath),
                 qPrintable(m_windows->boxes.texts.last()));
        QVERIFY(m_windows->boxes.texts.last().contains(QStringLiteral("typed last time")));
    }
    // Neither taken nor removed.
    QVERIFY(QFileInfo::exists(kept.path));
    // The note keeps the text it was shown with, neither the rescued text nor the file's.
    QCOMPARE(note->noteEdit->text(), QStringLiteral("文字テスト"));
}

QTEST_MAIN(tst_Rescue)
#include "tst_Rescue.moc"
