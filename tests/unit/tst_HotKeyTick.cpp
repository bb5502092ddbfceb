#include "core/HotKeyTick.h"

#include <QSet>
#include <QTest>

using Keys = QSet<int>;

class tst_HotKeyTick : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<Keys>("down");
        QTest::addColumn<int>("toggleKey");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("close");

        QTest::newRow("nothing") << Keys{} << 0x31 << false << false;
        QTest::newRow("Ctrl+Alt+1") << Keys{0x11, 0x12, 0x31} << 0x31 << true << false;
        QTest::newRow("Ctrl+Alt+X") << Keys{0x11, 0x12, 0x58} << 0x31 << false << true;
        QTest::newRow("both in one tick") << Keys{0x11, 0x12, 0x31, 0x58} << 0x31 << true << true;
        QTest::newRow("Shift held too") << Keys{0x10, 0x11, 0x12, 0x31} << 0x31 << true << false;
        QTest::newRow("no Alt") << Keys{0x11, 0x31, 0x58} << 0x31 << false << false;
        QTest::newRow("no Ctrl") << Keys{0x12, 0x31, 0x58} << 0x31 << false << false;
        QTest::newRow("other digit") << Keys{0x11, 0x12, 0x32} << 0x31 << false << false;
        QTest::newRow("toggle number 3") << Keys{0x11, 0x12, 0x33} << 0x33 << true << false;
        QTest::newRow("1 at toggle number 3") << Keys{0x11, 0x12, 0x31} << 0x33 << false << false;
    }
    void decide()
    {
        QFETCH(Keys, down);
        QFETCH(int, toggleKey);
        QFETCH(bool, toggle);
        QFETCH(bool, close);
        const HotKeyTick tick = decideHotKeyTick([&](quint16 key) { return down.contains(key); },
                                                 quint16(toggleKey), 0x58);
        QCOMPARE(tick.toggle, toggle);
        QCOMPARE(tick.close, close);
    }

    void ctrlUpAsksOneKey()
    {
        int asked = 0;
        decideHotKeyTick([&](quint16) { return ++asked, false; }, 0x31, 0x58);
        QCOMPARE(asked, 1);
    }
};

QTEST_APPLESS_MAIN(tst_HotKeyTick)
#include "tst_HotKeyTick.moc"
