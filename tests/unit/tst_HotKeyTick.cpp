// SPDX-License-Identifier: MIT
#include "core/HotKeyTick.h"

#include <QList>
#include <QStringList>
#include <QTest>

namespace
{

// One look, written as the keys it finds: "C" Ctrl, "A" Alt, "S" Shift, digits and "X" as
// themselves. A key alone is held down; "+1" went down and up again since the previous look (a
// tap between two polls); "*1" is down and was reported pressed again (a repeat, or a press the
// platform could not tell from one).
class Look
{
public:
    // Splits on spaces and skips empty words, so "" gives a look where no key is down. A prefix
    // sign is stripped before the key's code is taken.
    explicit Look(const QString &text)
    {
        for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
            KeyLook key;
            if (word.startsWith(u'+')) {
                key.pressed = true;
                word.remove(0, 1);
            } else if (word.startsWith(u'*')) {
                // "*" sets both flags: a repeat is a key that is held and also reported pressed.
                key.pressed = key.down = true;
                word.remove(0, 1);
            } else {
                key.down = true;
            }
            m_keys.append({code(word), key});
        }
    }
    // Records every key asked for, in order, so keysAskedInOrder can check which keys decide
    // reads. A key not in the look comes back as a default KeyLook.
    KeyLook operator()(quint16 virtualKey)
    {
        asked.append(virtualKey);
        for (const auto &[code, key] : m_keys) {
            if (code == virtualKey)
                return key;
        }
        return {};
    }
    QList<quint16> asked;

private:
    // Only the first character of a word is used past the three modifier letters. Empty words
    // never reach here because the split skips them.
    static quint16 code(const QString &word)
    {
        if (word == u"C")
            return 0x11;
        if (word == u"A")
            return 0x12;
        if (word == u"S")
            return 0x10;
        return word.at(0).unicode(); // "1" is 0x31, "X" is 0x58
    }
    QList<std::pair<quint16, KeyLook>> m_keys;
};

// What a look did: "t" toggled, "x" closed, "b" both, "-" nothing.
QChar acted(HotKeyTick tick)
{
    // Gives one character per decide, so a row of looks reads as a string such as "t-t".
    return tick.toggle ? (tick.close ? u'b' : u't') : (tick.close ? u'x' : u'-');
}

} // namespace

class tst_HotKeyTick : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the looks in order, the toggle's virtual key, and one character per look for
    // what decide returned. X (0x58) is the close key in every row.
    void oncePerPress_data()
    {
        QTest::addColumn<QStringList>("looks");
        QTest::addColumn<int>("toggleKey");
        QTest::addColumn<QString>("acts");

        // 0x31 is the code Look gives the word "1".
        const int one = 0x31;
        QTest::newRow("nothing") << QStringList{""} << one << "-";
        QTest::newRow("Ctrl+Alt+1") << QStringList{"C A 1"} << one << "t";
        QTest::newRow("Ctrl+Alt+X") << QStringList{"C A X"} << one << "x";
        QTest::newRow("both at one look") << QStringList{"C A 1 X"} << one << "b";
        QTest::newRow("Shift held too") << QStringList{"S C A 1"} << one << "t";
        QTest::newRow("no Alt") << QStringList{"C 1 X"} << one << "-";
        QTest::newRow("no Ctrl") << QStringList{"A 1 X"} << one << "-";
        QTest::newRow("other digit") << QStringList{"C A 2"} << one << "-";
        QTest::newRow("toggle number 3") << QStringList{"C A 3"} << 0x33 << "t";
        QTest::newRow("1 at toggle number 3") << QStringList{"C A 1"} << 0x33 << "-";
        // Keys held unchanged act only at the first look where the combination is complete.
        QTest::newRow("held over six looks acts once")
            << QStringList{"C A 1", "C A 1", "C A 1", "C A 1", "C A 1", "C A 1"} << one << "t-----";
        QTest::newRow("Ctrl+Alt+X held acts once") << QStringList{"C A X", "C A X"} << one << "x-";
        QTest::newRow("keys going down one by one, then up")
            << QStringList{"C", "C A", "C A 1", "C A", "C", ""} << one << "--t---";
        // The combination counts once its last key goes down, whichever key that is.
        QTest::newRow("Ctrl pressed last") << QStringList{"A 1", "C A 1"} << one << "-t";
        // A repeat of 1 while it is held does not count as a new press.
        QTest::newRow("key repeats") << QStringList{"C A 1", "C A *1", "C A *1"} << one << "t--";
        QTest::newRow("1 let go and pressed again")
            << QStringList{"C A 1", "C A", "C A 1"} << one << "t-t";
        QTest::newRow("Ctrl let go and pressed again")
            << QStringList{"C A 1", "A 1", "C A 1"} << one << "t-t";
        QTest::newRow("Alt let go and pressed again")
            << QStringList{"C A 1", "C 1", "C A 1"} << one << "t-t";
        // A key seen only through its pressed flag, never down at a look, still completes the
        // combination.
        QTest::newRow("tap between two looks") << QStringList{"", "+C +A +1", ""} << one << "-t-";
        QTest::newRow("tap of 1 while Ctrl+Alt are held")
            << QStringList{"C A", "C A +1", "C A"} << one << "-t-";
        // The pressed flag alone toggles again, even right after the key was seen held.
        QTest::newRow("1 let go and tapped again between two looks")
            << QStringList{"C A 1", "C A +1"} << one << "tt";
        // X going down while the toggle is held closes without toggling again.
        QTest::newRow("X pressed while the toggle is held")
            << QStringList{"C A 1", "C A 1 X", "C A 1 X"} << one << "tx-";
    }
    // One HotKeyPresses lives across a row's looks, so what decide keeps from one look to the next
    // is what the row checks.
    void oncePerPress()
    {
        QFETCH(QStringList, looks);
        QFETCH(int, toggleKey);
        QFETCH(QString, acts);
        HotKeyPresses presses;
        QString actual;
        for (const QString &text : looks) {
            Look look(text);
            actual += acted(presses.decide(look, quint16(toggleKey), 0x58));
        }
        QCOMPARE(actual, acts);
    }

    // A second decide on the same held keys does nothing; forget clears what was held, so those
    // keys count as a new press.
    void forgetTakesNothingAsHeld()
    {
        HotKeyPresses presses;
        Look held(QStringLiteral("C A 1"));
        QVERIFY(presses.decide(held, 0x31, 0x58).toggle);
        QVERIFY(!presses.decide(held, 0x31, 0x58).toggle);
        presses.forget();
        QVERIFY(presses.decide(held, 0x31, 0x58).toggle);
    }

    // Ctrl is asked first and, while it is up, alone; then Alt; the other keys only under both.
    void keysAskedInOrder_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<quint16>>("asked");
        QTest::newRow("Ctrl up, the others down") << "A 1 X" << QList<quint16>{0x11};
        QTest::newRow("Alt up, the others down") << "C 1 X" << QList<quint16>{0x11, 0x12};
        QTest::newRow("Ctrl and Alt down") << "C A" << QList<quint16>{0x11, 0x12, 0x31, 0x58};
    }
    // One decide on a fresh HotKeyPresses, with the looked-up keys compared against the expected
    // order.
    void keysAskedInOrder()
    {
        QFETCH(QString, keys);
        QFETCH(QList<quint16>, asked);
        HotKeyPresses presses;
        Look look(keys);
        presses.decide(look, 0x31, 0x58);
        QCOMPARE(look.asked, asked);
    }
};

// No QApplication is made, since these classes need no event loop.
QTEST_APPLESS_MAIN(tst_HotKeyTick)
#include "tst_HotKeyTick.moc"
