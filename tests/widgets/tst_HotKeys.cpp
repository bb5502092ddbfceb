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
    void init()
    {
        openNote();
        Form1->tmKiiOnOff->stop(); // ticks are driven by hand, except where a test says
    }

    void tick_data()
    {
        QTest::addColumn<int>("toggleItem"); // index of the number item chosen first
        QTest::addColumn<Keys>("down");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("closed");

        QTest::newRow("Ctrl+Alt+1 hides") << 0 << Keys{0x11, 0x12, 0x31} << false << false;
        QTest::newRow("Shift does not matter")
            << 0 << Keys{0x10, 0x11, 0x12, 0x31} << false << false;
        QTest::newRow("Ctrl+Alt+2 at 1") << 0 << Keys{0x11, 0x12, 0x32} << true << false;
        QTest::newRow("Ctrl+1 without Alt") << 0 << Keys{0x11, 0x31} << true << false;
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
        Form1->pmSelectNum->actions()[toggleItem]->trigger();
        QSignalSpy closes(Form1, &TForm1::noteClosed);
        // Whether the note was shown when it closed: the toggle comes first.
        bool visibleAtClose = true;
        connect(Form1, &TForm1::noteClosed, this,
                [&visibleAtClose] { visibleAtClose = Form1->isVisible(); });
        m_windows->keys->down = down;
        Form1->tmKiiOnOffTimer();
        if (closed) {
            QCOMPARE(closes.size(), 1);
            QCOMPARE(visibleAtClose, visibleAfter);
            QVERIFY(!m_windows->settings().isEmpty());
            return;
        }
        QCOMPARE(closes.size(), 0);
        QCOMPARE(Form1->isVisible(), visibleAfter);
    }

    void heldKeysActOnce()
    {
        m_windows->keys->down = {0x11, 0x12, 0x31};
        Form1->tmKiiOnOffTimer();
        QVERIFY(!Form1->isVisible());
        for (int i = 0; i < 5; ++i)
            Form1->tmKiiOnOffTimer();
        QVERIFY(!Form1->isVisible());
        // Let go of the digit and press it again: shown, with no second first show.
        m_windows->keys->down = {0x11, 0x12};
        Form1->tmKiiOnOffTimer();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        Form1->tmKiiOnOffTimer();
        QVERIFY(Form1->isVisible());
        QCOMPARE(m_windows->boxes.texts.size(), 1);
        QCOMPARE(Form1->pmSelectNum->actions().size(), 5);
    }

    void tapBetweenTwoPollsActsOnce()
    {
        m_windows->keys->pressed = {0x11, 0x12, 0x31};
        Form1->tmKiiOnOffTimer();
        QVERIFY(!Form1->isVisible());
        Form1->tmKiiOnOffTimer();
        QVERIFY(!Form1->isVisible());
    }

    // After the menu's minimise the show/hide key brings the note back restored and active.
    void minimisedNoteComesBack()
    {
        Form1->pmSaisyoukaClick();
        QVERIFY(Form1->isMinimized());
        m_windows->keys->down = {0x11, 0x12, 0x31};
        Form1->tmKiiOnOffTimer();
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form1->isMinimized());
        // The next press hides it.
        m_windows->keys->down.clear();
        Form1->tmKiiOnOffTimer();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        Form1->tmKiiOnOffTimer();
        QVERIFY(!Form1->isVisible());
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
        auto *action = Form1->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QWidget *tool = window == u"Form2" ? static_cast<QWidget *>(Form2) : Form3;
        QVERIFY(tool->isVisible());
        tool->setWindowState(tool->windowState() | Qt::WindowMinimized);
        QVERIFY(tool->isMinimized());
        action->trigger();
        QVERIFY(tool->isVisible());
        QVERIFY(!tool->isMinimized());
        tool->hide();
    }

    // Where the platform reports key changes, the first tick switches to listening: nothing
    // polls, each change is looked at as it comes, and the menu switches the listening.
    void listeningBackend()
    {
        m_windows->keys->canListen = true;
        Form1->tmKiiOnOff->start();
        Form1->tmKiiOnOffTimer();
        QVERIFY(m_windows->keys->changed);
        QVERIFY(!Form1->tmKiiOnOff->isActive());
        m_windows->keys->down = {0x11, 0x12, 0x31};
        m_windows->keys->changed();
        QVERIFY(!Form1->isVisible());

        Form1->pmSubKiiOff->trigger();
        QVERIFY(!m_windows->keys->changed);
        QVERIFY(!Form1->tmKiiOnOff->isActive());
        Form1->pmSubKiiOn->trigger();
        QVERIFY(m_windows->keys->changed);
        QVERIFY(!Form1->tmKiiOnOff->isActive());
        // Still held when the monitoring came back: nothing until it is pressed again.
        m_windows->keys->changed();
        QVERIFY(!Form1->isVisible());
        m_windows->keys->down = {0x11, 0x12};
        m_windows->keys->changed();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        m_windows->keys->changed();
        QVERIFY(Form1->isVisible());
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
        QTest::newRow("show a minimised note") << true << true << show << true;
        QTest::newRow("show a shown note") << false << true << show << true;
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
            Form1->pmSaisyoukaClick();
        if (!visibleBefore)
            Form1->hide();
        Form1->obey(NoteCommand(command));
        QCOMPARE(Form1->isVisible(), visibleAfter);
        if (visibleAfter)
            QVERIFY(!Form1->isMinimized());
        QCOMPARE(m_windows->boxes.texts.size(), 1); // no second first show
    }

    void closeFromOutsideSaves()
    {
        Form1->Edit1->setText(QStringLiteral("from outside"));
        QSignalSpy closes(Form1, &TForm1::noteClosed);
        Form1->obey(NoteCommand::Close);
        QCOMPARE(closes.size(), 1);
        QVERIFY(m_windows->settings().contains("text=from outside"));
    }

    void platformBackendWithoutAnXServer()
    {
        // Under the offscreen platform there is no X connection: nothing is down, nothing is
        // listened to on X11, nothing breaks.
        const auto keys = createKeyState();
        for (const quint16 key : {quint16{0x11}, quint16{0x12}, quint16{0x31}, quint16{0x35},
                                  quint16{0x41}, quint16{0x58}})
            QCOMPARE(keys->look(key), KeyLook{});
#ifdef Q_OS_WIN
        // Windows tells its keyboard hook of every key, whatever Qt's platform.
        QVERIFY(keys->startListening([]{}));
        keys->stopListening();
#else
        QVERIFY(!keys->startListening([] {}));
#endif
    }

    void ctrlUpCostsOneQuery()
    {
        m_windows->keys->queries = 0;
        m_windows->keys->down = {0x12, 0x31, 0x58};
        Form1->tmKiiOnOffTimer();
        QCOMPARE(m_windows->keys->queries, 1);
    }

    void monitoringSwitch()
    {
        Form1->tmKiiOnOff->start();
        Form1->pmSubKiiOff->trigger();
        QVERIFY(!Form1->tmKiiOnOff->isActive());
        QVERIFY(!Form1->pmSubKiiOn->isChecked());
        QVERIFY(Form1->pmSubKiiOff->isChecked());
        QSignalSpy closes(Form1, &TForm1::noteClosed);
        m_windows->keys->down = {0x11, 0x12, 0x31, 0x58};
        QTest::qWait(350);
        QVERIFY(Form1->isVisible());
        QCOMPARE(closes.size(), 0);

        m_windows->keys->down.clear();
        Form1->pmSubKiiOn->trigger();
        QVERIFY(Form1->tmKiiOnOff->isActive());
        QVERIFY(Form1->pmSubKiiOn->isChecked());
        QVERIFY(!Form1->pmSubKiiOff->isChecked());
        // Checked items stay checked when clicked again.
        Form1->pmSubKiiOn->trigger();
        QVERIFY(Form1->pmSubKiiOn->isChecked());
        // The running timer acts on a held combination.
        m_windows->keys->down = {0x11, 0x12, 0x31};
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->isVisible(), 10000);
        m_windows->keys->down.clear();
    }

    void numberSubmenu()
    {
        const auto items = Form1->pmSelectNum->actions();
        QCOMPARE(items.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->text(), QString::number(i + 1));
            QCOMPARE(items[i]->objectName(), QStringLiteral("sub%1").arg(i));
            QCOMPARE(items[i]->isChecked(), i == 0);
        }
        QCOMPARE(Form1->Edit1->toolTip(), noteHint("1"));

        items[3]->trigger();
        QCOMPARE(note.toggleNum, QStringLiteral("4"));
        QCOMPARE(note.keyStrs, (std::array<QString, 5>{"4", "2", "3", "4", "X"}));
        QCOMPARE(note.keyCodes, (std::array<quint16, 5>{0x34, 0x32, 0x33, 0x34, 0x58}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(items[i]->isChecked(), i == 3);
        QVERIFY(
            Form1->Edit1->toolTip().contains(QStringLiteral("Ctrl+Alt+4 : フォーム表示On/Off")));

        // The checked item again: everything stays.
        items[3]->trigger();
        QVERIFY(items[3]->isChecked());
        QCOMPARE(note.keyCodes[0], quint16(0x34));
    }

    void hotKeysTypeNothingIntoTheNote_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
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
        Form1->Edit1->clear();
        QTest::keyClick(Form1->Edit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Form1->Edit1->text(), expected);
    }

    void editingKeysStillWork()
    {
        Form1->Edit1->setText(QStringLiteral("abc"));
        Form1->Edit1->selectAll();
        QTest::keyClick(Form1->Edit1, Qt::Key_X, Qt::ControlModifier); // cut
        QCOMPARE(Form1->Edit1->text(), QString());
        QTest::keyClick(Form1->Edit1, Qt::Key_V, Qt::ControlModifier); // paste
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(tst_HotKeys)
#include "tst_HotKeys.moc"
