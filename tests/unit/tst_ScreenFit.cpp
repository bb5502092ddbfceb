#include "core/ScreenFit.h"

#include <QTest>

using Areas = QList<QRect>;

class tst_ScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("note");
        QTest::addColumn<Areas>("workAreas");
        QTest::addColumn<QPoint>("expected");

        const Areas single = {QRect(0, 0, 1920, 1040)};
        QTest::newRow("inside") << QRect(100, 100, 200, 13) << single << QPoint(100, 100);
        QTest::newRow("past the right edge")
            << QRect(1800, 100, 200, 13) << single << QPoint(50, 100);
        QTest::newRow("right edge exactly at the screen's")
            << QRect(1720, 100, 200, 13) << single << QPoint(1720, 100);
        QTest::newRow("below the bottom") << QRect(100, 1030, 200, 13) << single << QPoint(100, 50);
        QTest::newRow("bottom exactly at the height")
            << QRect(100, 1027, 200, 13) << single << QPoint(100, 1027);
        QTest::newRow("both") << QRect(1800, 1030, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("above and left stay")
            << QRect(-300, -50, 200, 13) << single << QPoint(-300, -50);

        // The last display in the list lies left of the first: its right edge counts.
        const Areas leftLast = {QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};
        QTest::newRow("last display left of the first")
            << QRect(100, 100, 200, 13) << leftLast << QPoint(50, 100);
        QTest::newRow("smallest height counts")
            << QRect(-1000, 1020, 200, 13) << leftLast << QPoint(-1000, 50);
        const Areas rightLast = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("note on the right display")
            << QRect(2500, 100, 200, 13) << rightLast << QPoint(2500, 100);
        // A work area that does not start at 0: the bottom is still compared with a height.
        const Areas offset = {QRect(0, 40, 1920, 1000)};
        QTest::newRow("height, not bottom coordinate")
            << QRect(100, 995, 200, 13) << offset << QPoint(100, 50);
        QTest::newRow("no displays") << QRect(5000, 5000, 200, 13) << Areas() << QPoint(5000, 5000);
    }
    void keepOnScreen()
    {
        QFETCH(QRect, note);
        QFETCH(Areas, workAreas);
        QFETCH(QPoint, expected);
        QCOMPARE(::keepOnScreen(note, workAreas), expected);
    }

    void bringIntoView_data()
    {
        QTest::addColumn<QRect>("note");
        QTest::addColumn<Areas>("workAreas");
        QTest::addColumn<QPoint>("expected");

        const Areas single = {QRect(0, 0, 1920, 1040)};
        QTest::newRow("inside") << QRect(100, 100, 200, 13) << single << QPoint(100, 100);
        QTest::newRow("far off to the left")
            << QRect(-3000, 100, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("far above") << QRect(100, -500, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("20 x 10 seen stays")
            << QRect(-180, -3, 200, 13) << single << QPoint(-180, -3);
        QTest::newRow("19 wide seen moves")
            << QRect(-181, 100, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("9 high seen moves") << QRect(100, -4, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("the far corner of the 32-bit range")
            << QRect(-2147483647, -2147483647, 1000, 130) << single << QPoint(50, 50);

        // A display that is gone: the note stood on the second one. The first display's work
        // area need not start at 0, 0.
        const Areas panelOnTop = {QRect(0, 30, 1920, 1050)};
        QTest::newRow("display gone") << QRect(2500, 100, 200, 13) << panelOnTop << QPoint(50, 80);
        const Areas two = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("on the second display")
            << QRect(2500, 100, 200, 13) << two << QPoint(2500, 100);
        QTest::newRow("in the gap below the smaller display")
            << QRect(2500, 1030, 200, 13) << two << QPoint(50, 50);
        QTest::newRow("no displays") << QRect(-5000, 0, 200, 13) << Areas() << QPoint(-5000, 0);
    }
    void bringIntoView()
    {
        QFETCH(QRect, note);
        QFETCH(Areas, workAreas);
        QFETCH(QPoint, expected);
        QCOMPARE(::bringIntoView(note, workAreas), expected);
    }
};

QTEST_APPLESS_MAIN(tst_ScreenFit)
#include "tst_ScreenFit.moc"
