// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "core/HintText.h"
#include "noteedit/NoteEdit.h"

#include <QMenu>
#include <QSignalSpy>

using Keys = QSet<quint16>;

class tst_HotKeys : public ShownNoteTest
{
    Q_OBJECT
private slots:
    // QtTest runs init before each test slot. The note is opened anew and the poll timer is
    // stopped, so each poll() call is one tick and the fake key state in m_windows->keys decides
    // what it sees.
    void init()
    {
        openNote();
        hotKeys()->pollTimer()->stop(); // ticks are driven by hand, except where a test says
    }

    void tick_data()
    {
        // Index into the digit submenu, where item i chooses digit i + 1: 0 sets the key to 1, and
        // 2 sets it to 3.
        QTest::addColumn<int>("toggleItem"); // index of the number item chosen first
        // The keys the fake reports as held during the single poll. The row names give them by key
        // name.
        QTest::addColumn<Keys>("down");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("closed");

        // The show/hide key needs Ctrl and Alt with the chosen digit. Extra keys held as well do
        // not stop it, while a missing Alt or another digit does nothing.
        QTest::newRow("Ctrl+Alt+1 hides") << 0 << Keys{0x11, 0x12, 0x31} << false << false;
        QTest::newRow("Shift does not matter")
            << 0 << Keys{0x10, 0x11, 0x12, 0x31} << false << false;
        QTest::newRow("Ctrl+Alt+2 at 1") << 0 << Keys{0x11, 0x12, 0x32} << true << false;
        QTest::newRow("Ctrl+1 without Alt") << 0 << Keys{0x11, 0x31} << true << false;
        // With both the digit and the close key held in one poll, the toggle acts before the
        // close, so the note is already hidden when it closes.
        QTest::newRow("toggle then close") << 0 << Keys{0x11, 0x12, 0x31, 0x58} << false << true;
        QTest::newRow("Ctrl+Alt+X") << 0 << Keys{0x11, 0x12, 0x58} << true << true;
        QTest::newRow("Ctrl+Alt+3 at 3") << 2 << Keys{0x11, 0x12, 0x33} << false << false;
        QTest::newRow("Ctrl+Alt+1 at 3") << 2 << Keys{0x11, 0x12, 0x31} << true << false;
    }
    void tick()
    {
        QFETCH(int, toggleItem);
        QFETCH(Keys, down);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, closed);
        // Chooses the digit before any key is polled.
        noteWindow()->hotKeyDigitMenu->actions()[toggleItem]->trigger();
        QSignalSpy closes(noteWindow(), &NoteWindow::noteClosed);
        // Whether the note was shown when it closed: the toggle comes first.
        bool visibleAtClose = true;
        // Records the visibility at the moment noteClosed is emitted, which shows in what order
        // one poll handled toggle and close.
        connect(noteWindow(), &NoteWindow::noteClosed, this,
                [this, &visibleAtClose] { visibleAtClose = noteWindow()->isVisible(); });
        // One poll sees exactly this set.
        m_windows->keys->down = down;
        hotKeys()->poll();
        if (closed) {
            QCOMPARE(closes.size(), 1);
            QCOMPARE(visibleAtClose, visibleAfter);
            // A close from the keys writes the settings file, so it is no longer empty.
            QVERIFY(!m_windows->settings().isEmpty());
            return;
        }
        QCOMPARE(closes.size(), 0);
        QCOMPARE(noteWindow()->isVisible(), visibleAfter);
    }

    void heldKeysActOnce()
    {
        m_windows->keys->down = {0x11, 0x12, 0x31};
        hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
        // The held combination acts only once: further polls with the same keys still held leave
        // the note hidden.
        for (int i = 0; i < 5; ++i)
            hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
        // Let go of the digit and press it again: shown, with no second first show.
        m_windows->keys->down = {0x11, 0x12};
        hotKeys()->poll();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        hotKeys()->poll();
        QVERIFY(noteWindow()->isVisible());
        // Still only the information box from the first show, and still five digit items, so
        // showing again did not repeat the first-show steps.
        QCOMPARE(m_windows->boxes.texts.size(), 1);
        QCOMPARE(noteWindow()->hotKeyDigitMenu->actions().size(), 5);
    }

    void tapBetweenTwoPollsActsOnce()
    {
        // These keys are reported as pressed since the last look but not held now. The first poll
        // acts on them, and the second does not act again.
        m_windows->keys->pressed = {0x11, 0x12, 0x31};
        hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
        hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
    }

    // After the menu's minimise the show/hide key brings the note back restored and active.
    void minimisedNoteComesBack()
    {
        noteWindow()->minimiseNote();
        QVERIFY(noteWindow()->isMinimized());
        m_windows->keys->down = {0x11, 0x12, 0x31};
        // A minimised note counts as not shown, so the toggle shows and restores it instead of
        // hiding it.
        hotKeys()->poll();
        QVERIFY(noteWindow()->isVisible());
        QVERIFY(!noteWindow()->isMinimized());
        // The next press hides it.
        m_windows->keys->down.clear();
        // This poll with nothing held is needed before the next press counts.
        hotKeys()->poll();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
    }

    void minimisedToolWindowsComeBack_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("settings") << "pmSizeForm"
                                  << "Form2";
        QTest::newRow("about") << "pmAbout"
                               << "Form3";
    }
    void minimisedToolWindowsComeBack()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        // Menu items are found by object name, and the row's window column chooses which tool
        // window to check.
        auto *action = noteWindow()->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        // aboutWindow() is read only after the trigger, because that window is made when it is
        // first opened.
        QWidget *tool =
            window == u"Form2" ? static_cast<QWidget *>(settingsWindow()) : aboutWindow();
        QVERIFY(tool->isVisible());
        tool->setWindowState(tool->windowState() | Qt::WindowMinimized);
        QVERIFY(tool->isMinimized());
        // Triggering the item again on a minimised window shows and restores it.
        action->trigger();
        QVERIFY(tool->isVisible());
        QVERIFY(!tool->isMinimized());
        tool->hide();
    }

    // Where the platform reports key changes, the first tick switches to listening: nothing
    // polls, each change is looked at as it comes, and the menu switches the listening.
    void listeningBackend()
    {
        // canListen makes the fake accept a listener. The first poll then installs keys->changed
        // as the callback and stops the timer.
        m_windows->keys->canListen = true;
        hotKeys()->pollTimer()->start();
        hotKeys()->poll();
        QVERIFY(m_windows->keys->changed);
        QVERIFY(!hotKeys()->pollTimer()->isActive());
        m_windows->keys->down = {0x11, 0x12, 0x31};
        // Calling the callback stands for a key change reported by the platform, and it is handled
        // at once.
        m_windows->keys->changed();
        QVERIFY(!noteWindow()->isVisible());

        // Off removes the callback. On installs it again but does not restart the timer.
        noteWindow()->keyWatchingOffItem->trigger();
        QVERIFY(!m_windows->keys->changed);
        QVERIFY(!hotKeys()->pollTimer()->isActive());
        noteWindow()->keyWatchingOnItem->trigger();
        QVERIFY(m_windows->keys->changed);
        QVERIFY(!hotKeys()->pollTimer()->isActive());
        // Still held when the monitoring came back: nothing until it is pressed again.
        m_windows->keys->changed();
        QVERIFY(!noteWindow()->isVisible());
        // Releasing only the digit and then pressing it makes a fresh press, which shows the note.
        m_windows->keys->down = {0x11, 0x12};
        m_windows->keys->changed();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        m_windows->keys->changed();
        QVERIFY(noteWindow()->isVisible());
    }

    // What a second start or the command line asks of the running note.
    void commandsFromOutside_data()
    {
        QTest::addColumn<bool>("minimisedBefore");
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("visibleAfter");
        const int show = int(NoteCommand::Show), hide = int(NoteCommand::Hide),
                  toggle = int(NoteCommand::Toggle);
        QTest::newRow("show a hidden note") << false << false << show << true;
        // Show and toggle both bring a minimised note back, leaving it shown and not minimised.
        QTest::newRow("show a minimised note") << true << true << show << true;
        QTest::newRow("show a shown note") << false << true << show << true;
        // Hide or show on a note already in that state leaves it so.
        QTest::newRow("hide") << false << true << hide << false;
        QTest::newRow("hide a hidden note") << false << false << hide << false;
        QTest::newRow("toggle a shown note") << false << true << toggle << false;
        QTest::newRow("toggle a hidden note") << false << false << toggle << true;
        QTest::newRow("toggle a minimised note") << true << true << toggle << true;
    }
    void commandsFromOutside()
    {
        QFETCH(bool, minimisedBefore);
        QFETCH(bool, visibleBefore);
        QFETCH(int, command);
        QFETCH(bool, visibleAfter);
        if (minimisedBefore)
            noteWindow()->minimiseNote();
        if (!visibleBefore)
            noteWindow()->hide();
        // obey carries out what a second start or the command line asks.
        noteWindow()->obey(NoteCommand(command));
        QCOMPARE(noteWindow()->isVisible(), visibleAfter);
        if (visibleAfter)
            QVERIFY(!noteWindow()->isMinimized());
        // None of the commands repeats the first show's information box.
        QCOMPARE(m_windows->boxes.texts.size(), 1); // no second first show
    }

    void closeFromOutsideSaves()
    {
        noteWindow()->noteEdit->setText(QStringLiteral("from outside"));
        QSignalSpy closes(noteWindow(), &NoteWindow::noteClosed);
        // Close ends the note at once and writes the typed text to the settings file.
        noteWindow()->obey(NoteCommand::Close);
        QCOMPARE(closes.size(), 1);
        QVERIFY(m_windows->settings().contains("text=from outside"));
    }

    void platformBackendWithoutAnXServer()
    {
        // Under the offscreen platform there is no X connection: nothing is down, nothing is
        // listened to on X11, nothing breaks.
        const auto keys = createKeyState();
        // createKeyState gives the platform's own key backend, not the fixture's fake, and every
        // key looks like the default KeyLook.
        for (const quint16 key : {quint16{0x11}, quint16{0x12}, quint16{0x31}, quint16{0x35},
                                  quint16{0x41}, quint16{0x58}})
            QCOMPARE(keys->look(key), KeyLook{});
#ifdef Q_OS_WIN
        // Windows tells its keyboard hook of every key, whatever Qt's platform.
        QVERIFY(keys->startListening([]{}));
        keys->stopListening();
#else
        // Without an X connection, startListening reports that listening could not start.
        QVERIFY(!keys->startListening([] {}));
#endif
    }

    void ctrlUpCostsOneQuery()
    {
        // queries counts the fake's key looks. With Ctrl up, as the test's name has it, the poll
        // stops after one look and asks about none of the other keys.
        m_windows->keys->queries = 0;
        m_windows->keys->down = {0x12, 0x31, 0x58};
        hotKeys()->poll();
        QCOMPARE(m_windows->keys->queries, 1);
    }

    void monitoringSwitch()
    {
        hotKeys()->pollTimer()->start();
        // Off stops the timer and checks only the off item of the pair.
        noteWindow()->keyWatchingOffItem->trigger();
        QVERIFY(!hotKeys()->pollTimer()->isActive());
        QVERIFY(!noteWindow()->keyWatchingOnItem->isChecked());
        QVERIFY(noteWindow()->keyWatchingOffItem->isChecked());
        QSignalSpy closes(noteWindow(), &NoteWindow::noteClosed);
        m_windows->keys->down = {0x11, 0x12, 0x31, 0x58};
        // With polling off, the toggle and close keys held for 350 ms do nothing.
        QTest::qWait(350);
        QVERIFY(noteWindow()->isVisible());
        QCOMPARE(closes.size(), 0);

        // The keys are cleared before polling is turned back on, so the later hold counts as a
        // fresh press.
        m_windows->keys->down.clear();
        noteWindow()->keyWatchingOnItem->trigger();
        QVERIFY(hotKeys()->pollTimer()->isActive());
        QVERIFY(noteWindow()->keyWatchingOnItem->isChecked());
        QVERIFY(!noteWindow()->keyWatchingOffItem->isChecked());
        // Checked items stay checked when clicked again.
        noteWindow()->keyWatchingOnItem->trigger();
        QVERIFY(noteWindow()->keyWatchingOnItem->isChecked());
        // The running timer acts on a held combination.
        m_windows->keys->down = {0x11, 0x12, 0x31};
        // The real timer must tick while the keys are held. The wait allows up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!noteWindow()->isVisible(), 10000);
        m_windows->keys->down.clear();
    }

    void numberSubmenu()
    {
        const auto items = noteWindow()->hotKeyDigitMenu->actions();
        QCOMPARE(items.size(), 5);
        // Five digit items, 1 to 5, named sub0 to sub4, with only the chosen digit's item checked.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->text(), QString::number(i + 1));
            QCOMPARE(items[i]->objectName(), QStringLiteral("sub%1").arg(i));
            QCOMPARE(items[i]->isChecked(), i == 0);
        }
        QCOMPARE(noteWindow()->noteEdit->toolTip(), noteHint("1"));

        // Item 3 sets digit 4. The model stores it as text, the toggle key becomes 0x34 (just as
        // 0x31 went with digit 1), and the hint names Ctrl+Alt+4.
        items[3]->trigger();
        QCOMPARE(model().hotKeyDigit(), QStringLiteral("4"));
        QCOMPARE(hotKeys()->toggleKey(), quint16(0x34));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(items[i]->isChecked(), i == 3);
        QVERIFY(noteWindow()->noteEdit->toolTip().contains(
            QStringLiteral("Ctrl+Alt+4 : フォーム表示On/Off")));

        // The checked item again: everything stays.
        items[3]->trigger();
        QVERIFY(items[3]->isChecked());
        QCOMPARE(hotKeys()->toggleKey(), quint16(0x34));
    }

    void hotKeysTypeNothingIntoTheNote_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
        // Ctrl+Alt with a digit or X is taken as a hot key and types nothing. Plain 1 and keypad 1
        // type as usual.
        QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << ctrlAlt << "";
        QTest::newRow("Ctrl+Alt+5") << int(Qt::Key_5) << ctrlAlt << "";
        QTest::newRow("Ctrl+Alt+X") << int(Qt::Key_X) << ctrlAlt << "";
        QTest::newRow("plain 1 types") << int(Qt::Key_1) << 0 << "1";
        QTest::newRow("keypad 1 is not a hot key")
            << int(Qt::Key_1) << int(Qt::KeypadModifier) << "1";
    }
    void hotKeysTypeNothingIntoTheNote()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        noteWindow()->noteEdit->clear();
        // keyClick sends a press and a release to the edit itself, not to the key watcher.
        QTest::keyClick(noteWindow()->noteEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(noteWindow()->noteEdit->text(), expected);
    }

    void editingKeysStillWork()
    {
        noteWindow()->noteEdit->setText(QStringLiteral("abc"));
        noteWindow()->noteEdit->selectAll();
        // Ctrl+X without Alt is the edit's cut, not the close key, and Ctrl+V pastes the text back
        // through the clipboard.
        QTest::keyClick(noteWindow()->noteEdit, Qt::Key_X, Qt::ControlModifier); // cut
        QCOMPARE(noteWindow()->noteEdit->text(), QString());
        QTest::keyClick(noteWindow()->noteEdit, Qt::Key_V, Qt::ControlModifier); // paste
        QCOMPARE(noteWindow()->noteEdit->text(), QStringLiteral("abc"));
    }
};

// Makes the main function that creates the application and runs every test slot.
QTEST_MAIN(tst_HotKeys)
#include "tst_HotKeys.moc"
