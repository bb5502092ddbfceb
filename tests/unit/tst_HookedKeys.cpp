// SPDX-License-Identifier: MIT
// The keys as the Windows keyboard hook reports them, looked at by the hot keys' rule: a key typed
// before Ctrl+Alt is never half of a hot key, AltGr is no Ctrl+Alt, and a tap over before the
// note looks still acts once.
#include "core/HotKeyTick.h"
#include "platform/windows/HookedKeys.h"

#include <QTest>

namespace
{

// One key change as the hook reports it: "+C" left Ctrl down, "-C" up; "R" the right Alt (AltGr
// on layouts that have it), "G" the left Ctrl that Windows sends with AltGr, "A" the left Alt,
// digits and letters as themselves.
struct HookEvent {
    quint32 virtualKey = 0;
    quint32 scanCode = 0;
    bool down = false;
};

HookEvent hookEvent(const QString &word)
{
    HookEvent change;
    change.down = word.at(0) == u'+';
    const QChar key = word.at(1);
    if (key == u'C') {
        change.virtualKey = HookedKeys::leftControl;
        change.scanCode = 0x1D;
    } else if (key == u'G') {
        change.virtualKey = HookedKeys::leftControl;
        change.scanCode = 0x21D;
    } else if (key == u'A') {
        change.virtualKey = HookedKeys::leftAlt;
        change.scanCode = 0x38;
    } else if (key == u'R') {
        change.virtualKey = HookedKeys::rightAlt;
        change.scanCode = 0x38;
    } else {
        change.virtualKey = key.unicode(); // "1" is 0x31, "X" 0x58
        change.scanCode = 0x10;
    }
    return change;
}

QChar acted(HotKeyTick tick)
{
    return tick.toggle ? (tick.close ? u'b' : u't') : (tick.close ? u'x' : u'-');
}

} // namespace

class tst_HookedKeys : public QObject
{
    Q_OBJECT
private slots:
    // "?" is a look of the hot keys with Ctrl+Alt+1 to show or hide and Ctrl+Alt+X to close;
    // "?5" a look with 5 to show or hide. What each look did: "t" toggled, "x" closed, "-" nothing.
    void hotKeys_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("acts");
        QTest::newRow("Ctrl+Alt+1") << "+C +A +1 ? -1 ? -A -C ?"
                                    << "t--";
        QTest::newRow("an X typed before is no close") << "+X -X +C +A +1 ?"
                                                       << "t";
        QTest::newRow("an X typed before, then Ctrl+Alt+X") << "+X -X +C +A ? +X ?"
                                                            << "-x";
        QTest::newRow("a tap of all three before the look") << "+C +A +1 -1 -A -C ?"
                                                            << "t";
        QTest::newRow("held: once") << "+C +A +1 ? ? ? -1 ? +1 ?"
                                    << "t---t";
        QTest::newRow("key repeats: once") << "+C +A +1 ? +1 ? +1 ?"
                                           << "t--";
        QTest::newRow("AltGr+2 on a German layout") << "+G +R +1 ? -1 -R -G ?"
                                                    << "--";
        QTest::newRow("AltGr typed, then the digit alone") << "+G +R -R -G +1 ?"
                                                           << "-";
        QTest::newRow("the right Alt where it is Alt") << "+C +R +1 ?"
                                                       << "t";
        QTest::newRow("Ctrl held with AltGr") << "+C +G +R +1 ?"
                                              << "t";
        QTest::newRow("AltGr let go while Ctrl is held") << "+C +G +R -R -G +1 ?"
                                                         << "-";
        QTest::newRow("Ctrl+Alt+5 is none while 1 is the digit, nor later when 5 is")
            << "+C +A +5 -5 ? -A -C +C +A ?5"
            << "--";
        QTest::newRow("Ctrl+Alt+5 once 5 is the digit") << "+C +A +5 -5 -A -C ?5"
                                                        << "t";
        QTest::newRow("Ctrl and Alt without a key") << "+C +A ? -A -C ?"
                                                    << "--";
    }
    void hotKeys()
    {
        QFETCH(QString, changes);
        QFETCH(QString, acts);
        HookedKeys keys;
        HotKeyPresses presses;
        QString actual;
        for (const QString &word : changes.split(u' ')) {
            if (word.startsWith(u'?')) {
                const quint16 toggle = word.size() > 1 ? word.at(1).unicode() : u'1';
                actual += acted(
                    presses.decide([&keys](quint16 key) { return keys.look(key); }, toggle, u'X'));
                continue;
            }
            const HookEvent change = hookEvent(word);
            keys.record(change.virtualKey, change.scanCode, change.down);
        }
        QCOMPARE(actual, acts);
    }

    // Which changes wake the note: "w" woke it, "." did not.
    void wakes_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("wakes");
        QTest::newRow("typing without Ctrl and Alt") << "+F +I -I -F +1 -1"
                                                     << "......";
        QTest::newRow("typing with Ctrl alone") << "+C +V -V -C"
                                                << "w..w";
        QTest::newRow("Ctrl+Alt+1") << "+C +A +1 +1 -1 -A -C"
                                    << "www.www";
        QTest::newRow("AltGr+2") << "+G +R +2 -2 -R -G"
                                 << ".w..w.";
        QTest::newRow("keys that are no hot key") << "+C +A +{ -{"
                                                  << "ww..";
    }
    void wakes()
    {
        QFETCH(QString, changes);
        QFETCH(QString, wakes);
        HookedKeys keys;
        QString actual;
        for (const QString &word : changes.split(u' ')) {
            const HookEvent change = hookEvent(word);
            actual += keys.record(change.virtualKey, change.scanCode, change.down) ? u'w' : u'.';
        }
        QCOMPARE(actual, wakes);
    }

    void clearForgetsEveryKey()
    {
        HookedKeys keys;
        for (const char *word : {"+C", "+A", "+1"}) {
            const HookEvent change = hookEvent(QString::fromLatin1(word));
            keys.record(change.virtualKey, change.scanCode, change.down);
        }
        keys.clear();
        for (const quint16 key : {VirtualKey::control, VirtualKey::alt, quint16(u'1')})
            QCOMPARE(keys.look(key), KeyLook{});
    }
};

QTEST_GUILESS_MAIN(tst_HookedKeys)
#include "tst_HookedKeys.moc"
