// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "platform/DesktopShortcuts.h"

#include <QMenu>
#include <QSignalSpy>

using Action = DesktopShortcuts::Action;
Q_DECLARE_METATYPE(DesktopShortcuts::Action)

// The desktop's side, played by the test: it records what the note asks it to bind and answers
// when the test says.
class FakeDesktopShortcuts : public DesktopShortcuts
{
public:
    void bind(const QString &toggleKey, const QString &closeKey) override
    {
        asked.append(toggleKey + u'+' + closeKey);
    }
    QStringList asked;
};

class tst_DesktopShortcuts : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void init()
    {
        openNote();
        hotKeys()->pollTimer()->stop(); // ticks are driven by hand
        auto shortcuts = std::make_unique<FakeDesktopShortcuts>();
        m_desktop = shortcuts.get();
        hotKeys()->setDesktopShortcuts(std::move(shortcuts));
    }

    void asksForTheChosenKeys()
    {
        QCOMPARE(m_desktop->asked, QStringList{QStringLiteral("1+X")});
        noteWindow()->hotKeyDigitMenu->actions()[2]->trigger();
        QCOMPARE(m_desktop->asked.last(), QStringLiteral("3+X"));
        // The same digit again asks for nothing new.
        noteWindow()->hotKeyDigitMenu->actions()[2]->trigger();
        QCOMPARE(m_desktop->asked.size(), 2);
    }

    void activation_data()
    {
        QTest::addColumn<bool>("bound");  // the desktop said it holds the shortcuts
        QTest::addColumn<bool>("keysOn"); // "キー入力監視" 有り
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("closed");

        QTest::newRow("show/hide hides") << true << true << Action::ToggleNote << false << false;
        QTest::newRow("close closes") << true << true << Action::CloseNote << false << true;
        QTest::newRow("無し: show/hide does nothing")
            << true << false << Action::ToggleNote << true << false;
        QTest::newRow("無し: close does nothing")
            << true << false << Action::CloseNote << true << false;
        QTest::newRow("refused: nothing acts")
            << false << true << Action::ToggleNote << true << false;
    }
    void activation()
    {
        QFETCH(bool, bound);
        QFETCH(bool, keysOn);
        QFETCH(Action, action);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, closed);
        if (bound)
            emit m_desktop->bound();
        else
            emit m_desktop->failed(QStringLiteral("refused"));
        (keysOn ? noteWindow()->keyWatchingOnItem : noteWindow()->keyWatchingOffItem)->trigger();
        QSignalSpy closes(noteWindow(), &NoteWindow::noteClosed);
        emit m_desktop->activated(action);
        QCOMPARE(closes.size(), closed ? 1 : 0);
        QCOMPARE(noteWindow()->isVisible(), visibleAfter);
    }

    // Never both: while the desktop holds the shortcuts the watched keys do nothing, and once it
    // drops them the keys act again.
    void watchedKeysRestWhileBound()
    {
        emit m_desktop->bound();
        m_windows->keys->down = {0x11, 0x12, 0x31};
        hotKeys()->poll();
        QVERIFY(noteWindow()->isVisible());
        QVERIFY(!hotKeys()->pollTimer()->isActive());
        noteWindow()->switchKeyWatchingOn(); // switching the keys on again does not wake them
        QVERIFY(!hotKeys()->pollTimer()->isActive());

        emit m_desktop->failed(QStringLiteral("the desktop closed the session"));
        QVERIFY(hotKeys()->pollTimer()->isActive());
        hotKeys()->poll();
        QVERIFY(!noteWindow()->isVisible());
    }

private:
    FakeDesktopShortcuts *m_desktop = nullptr;
};

QTEST_MAIN(tst_DesktopShortcuts)
#include "tst_DesktopShortcuts.moc"
