// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "core/IniDocument.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/TrackBar.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>

namespace
{

// How long a test waits for a state it expects: long enough for a busy machine, or wine, to get
// there; a note that works arrives within the autosave's two seconds and a little more.
constexpr int kStateWait = 15000;

std::optional<QString> stored(const PinletWindows &w, const char *section, const char *key)
{
    return IniDocument::fromBytes(w.settings()).value(section, key);
}

} // namespace

class tst_Autosave : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void idleNoteWritesNothing()
    {
        QSignalSpy saves(noteWindow(), &NoteWindow::settingsSaved);
        QTest::qWait(2600);
        QCOMPARE(saves.size(), 0);
        QVERIFY(m_windows->settings().isEmpty());
    }

    void typingASentenceWritesOnce()
    {
        QSignalSpy saves(noteWindow(), &NoteWindow::settingsSaved);
        noteWindow()->noteEdit->clear();
        QElapsedTimer typing;
        typing.start();
        for (QChar c : QStringLiteral("buy milk")) {
            QTest::keyClicks(noteWindow()->noteEdit, QString(c));
            QTest::qWait(60);
        }
        // Nothing while typing: at most the one due two seconds after the first key, when a busy
        // machine made the typing that slow.
        const qsizetype whileTyping = saves.size();
        QVERIFY2(
            whileTyping <= typing.elapsed() / 2000,
            qPrintable(QStringLiteral("%1 saves in %2 ms").arg(whileTyping).arg(typing.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(saves.size(), whileTyping + 1, kStateWait);
        QCOMPARE(stored(*m_windows, "edit", "text"), std::optional<QString>("buy milk"));
        QTest::qWait(2300);
        QCOMPARE(saves.size(), whileTyping + 1); // and nothing more once it is quiet
    }

    void steadyTypingIsSavedWhileItGoesOn()
    {
        // A key every quarter of a second never leaves two quiet seconds; the note is saved all
        // the same, at most two seconds after the first unsaved key, again and again.
        QSignalSpy saves(noteWindow(), &NoteWindow::settingsSaved);
        noteWindow()->noteEdit->clear();
        QString typed;
        QElapsedTimer typing;
        typing.start();
        while (saves.size() < 2 && typing.elapsed() < kStateWait) {
            QTest::keyClicks(noteWindow()->noteEdit, QStringLiteral("a"));
            typed += u'a';
            QTest::qWait(250);
        }
        QVERIFY2(saves.size() >= 2, qPrintable(QString::number(saves.size())));
        const QString saved = stored(*m_windows, "edit", "text").value_or(QString());
        QVERIFY2(!saved.isEmpty() && typed.startsWith(saved), qPrintable(saved));
        QTRY_COMPARE_WITH_TIMEOUT(stored(*m_windows, "edit", "text"), std::optional(typed),
                                  kStateWait);
    }

    void inputMethodCommitIsSavedAsShown()
    {
        // An input method commits two lines: the file keeps exactly what the note shows.
        noteWindow()->noteEdit->clear();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("first\nsecond"));
        QApplication::sendEvent(noteWindow()->noteEdit, &commit);
        QCOMPARE(noteWindow()->noteEdit->text(), QStringLiteral("first"));
        QVERIFY(noteWindow()->close());
        QCOMPARE(stored(*m_windows, "edit", "text"), std::optional<QString>("first"));
        const QByteArray saved = m_windows->settings();
        QVERIFY2(!saved.contains("second"), saved.constData());
    }

    void eachKeptValueIsSaved_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left") << "form"
                              << "left"
                              << "150";
        QTest::newRow("top") << "form"
                             << "top"
                             << "120";
        QTest::newRow("width") << "form"
                               << "width"
                               << "300";
        QTest::newRow("colorF") << "edit"
                                << "colorF" << QString::number(qint32(0xFF0000FF));
        QTest::newRow("colorM") << "edit"
                                << "colorM" << QString::number(qint32(0xFFFF0000));
        QTest::newRow("height") << "edit"
                                << "height"
                                << "30";
    }
    void eachKeptValueIsSaved()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        if (key == QLatin1String("left"))
            noteWindow()->move(150, noteWindow()->y());
        else if (key == QLatin1String("top"))
            noteWindow()->move(noteWindow()->x(), 120);
        else if (key == QLatin1String("width"))
            settingsWindow()->widthSlider->setValue(300);
        else if (key == QLatin1String("colorF")) {
            noteWindow()->settingsItem->trigger();
            settingsWindow()->colorList->setColor(0xFF0000FF);
        } else if (key == QLatin1String("colorM")) {
            noteWindow()->settingsItem->trigger();
            settingsWindow()->textColorChoice->setChecked(true);
            settingsWindow()->colorList->setColor(0xFFFF0000);
        } else
            model().setTextSize(30);
        QTRY_COMPARE_WITH_TIMEOUT(stored(*m_windows, qPrintable(section), qPrintable(key)),
                                  std::optional<QString>(expected), kStateWait);
    }

    void failingAutosaveSaysNothing()
    {
        QVERIFY(QDir(m_windows->folder()).mkdir(QStringLiteral("Pinlet.ini")));
        QSignalSpy saves(noteWindow(), &NoteWindow::settingsSaved);
        noteWindow()->noteEdit->setText(QStringLiteral("unsaved"));
        QTest::qWait(2600);
        QCOMPARE(saves.size(), 0);
        QCOMPARE(m_windows->boxes.texts.size(), 1); // only the information box of the start
        QCOMPARE(noteWindow()->noteEdit->text(), QStringLiteral("unsaved"));
        // The close still reports it and keeps the note open.
        QVERIFY(!noteWindow()->close());
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->boxes.texts.size(), 2, kStateWait);
        QVERIFY(noteWindow()->isVisible());
    }

private:
    // The file changed on disk, replaced by a rename as editors and sync tools do it.
    void replaceOnDisk(const QByteArray &content)
    {
        const QString next = m_windows->folder() + QStringLiteral("/next.tmp");
        QFile f(next);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(QFile::remove(m_windows->settingsPath()) ||
                !QFile::exists(m_windows->settingsPath()));
        QVERIFY(QFile::rename(next, m_windows->settingsPath()));
    }

private slots:
    void anIdleNoteTakesAChangeOnDisk()
    {
        replaceOnDisk("[form]\nleft=321\n[edit]\ntext=from the other machine\ncolorF=-16776961\n");
        QTRY_COMPARE_WITH_TIMEOUT(noteWindow()->noteEdit->text(),
                                  QStringLiteral("from the other machine"), kStateWait);
        QCOMPARE(noteWindow()->x(), 321);
        QCOMPARE(model().backgroundColor(), -16776961);
        // Taken, not changed by the note: nothing is written back.
        QSignalSpy saves(noteWindow(), &NoteWindow::settingsSaved);
        replaceOnDisk("[form]\nleft=322\n[edit]\ntext=and again\n");
        QTRY_COMPARE_WITH_TIMEOUT(noteWindow()->noteEdit->text(), QStringLiteral("and again"),
                                  kStateWait);
        QTest::qWait(2300);
        QCOMPARE(saves.size(), 0);
    }

    void aChangeOnDiskIsMergedWithTheNotesOwn()
    {
        noteWindow()->move(150, noteWindow()->y()); // unsaved: the next autosave writes it
        replaceOnDisk("; edited by hand\n[edit]\ntext=edited by hand\n");
        QTRY_COMPARE_WITH_TIMEOUT(stored(*m_windows, "form", "left"), std::optional<QString>("150"),
                                  kStateWait);
        QCOMPARE(stored(*m_windows, "edit", "text"), std::optional<QString>("edited by hand"));
        QVERIFY(m_windows->settings().startsWith("; edited by hand\n"));
        // The note takes the merged memo once the background save has finished, a moment after
        // the file is written.
        QTRY_COMPARE_WITH_TIMEOUT(noteWindow()->noteEdit->text(), QStringLiteral("edited by hand"),
                                  kStateWait);
    }

    void aMemoChangedOnBothSidesKeepsBoth()
    {
        noteWindow()->noteEdit->setText(QStringLiteral("typed in the note"));
        replaceOnDisk("[edit]\ntext=typed on the other machine\n");
        QTRY_COMPARE_WITH_TIMEOUT(stored(*m_windows, "edit", "text"),
                                  std::optional<QString>("typed in the note"), kStateWait);
        const QStringList copies =
            QDir(m_windows->folder()).entryList({QStringLiteral("Pinlet (conflict *).ini")});
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(m_windows->folder()).filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("[edit]\ntext=typed on the other machine\n"));
        QCOMPARE(noteWindow()->noteEdit->text(), QStringLiteral("typed in the note"));
    }

    void hugePasteIsSavedAndReadBackWhole()
    {
        const QString text = QString(10 * 1024 * 1024, u'x') + QStringLiteral("終");
        auto *data = new QMimeData;
        data->setText(text + QStringLiteral("\nsecond line"));
        QGuiApplication::clipboard()->setMimeData(data);
        noteWindow()->pasteItem->trigger();
        QCOMPARE(noteWindow()->noteEdit->text().size(), text.size());
        QVERIFY(noteWindow()->close());
        QGuiApplication::clipboard()->clear();

        // The next run reads it back whole.
        const QByteArray saved = m_windows->settings();
        m_windows.reset();
        PinletWindows next;
        next.writeSettings(saved);
        QVERIFY(next.showFirstTime());
        QCOMPARE(next.noteWindow()->noteEdit->text(), text);
    }
};

QTEST_MAIN(tst_Autosave)
#include "tst_Autosave.moc"
