// SPDX-License-Identifier: MIT
#include "core/ScreenFit.h"

#include <QTest>

using Areas = QList<QRect>;

// Table tests of three free functions that place a note rectangle against the displays' work areas
// and return its new top-left: keepOnScreen, bringIntoView and fitOnScreens, each returning the
// note's position unchanged when there are no work areas.
class tst_ScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("note");
        QTest::addColumn<Areas>("workAreas");
        QTest::addColumn<QPoint>("expected");

        // Every note in these tables is 200 wide and 13 high, so with this 1920x1040 area a note
        // fits while x+200 ≤ 1920 and y+13 ≤ 1040.
        const Areas single = {QRect(0, 0, 1920, 1040)};
        QTest::newRow("inside") << QRect(100, 100, 200, 13) << single << QPoint(100, 100);
        // 1800+200 = 2000 passes 1920, so x becomes 50 and y stays; in the next row, 1720+200 =
        // 1920 exactly is still on screen.
        QTest::newRow("past the right edge")
            << QRect(1800, 100, 200, 13) << single << QPoint(50, 100);
        QTest::newRow("right edge exactly at the screen's")
            << QRect(1720, 100, 200, 13) << single << QPoint(1720, 100);
        // 1030+13 = 1043 passes 1040, so y becomes 50; in the next row, the bottom at 1027 lands
        // on 1040 and the note stays.
        QTest::newRow("below the bottom") << QRect(100, 1030, 200, 13) << single << QPoint(100, 50);
        QTest::newRow("bottom exactly at the height")
            << QRect(100, 1027, 200, 13) << single << QPoint(100, 1027);
        QTest::newRow("both") << QRect(1800, 1030, 200, 13) << single << QPoint(50, 50);
        // Only the right and bottom edges are checked here: a note partly off the top or the left
        // keeps its place.
        QTest::newRow("above and left stay")
            << QRect(-300, -50, 200, 13) << single << QPoint(-300, -50);

        // The last display in the list lies left of the first: its right edge counts.
        const Areas leftLast = {QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};
        // The right edge compared is the last area's, 0 here, so 100+200 = 300 counts as past it
        // and x becomes 50.
        QTest::newRow("last display left of the first")
            << QRect(100, 100, 200, 13) << leftLast << QPoint(50, 100);
        // The limit is the smallest height in the list, 1024: 1020+13 = 1033 passes it, so y
        // becomes 50.
        QTest::newRow("smallest height counts")
            << QRect(-1000, 1020, 200, 13) << leftLast << QPoint(-1000, 50);
        const Areas rightLast = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("note on the right display")
            << QRect(2500, 100, 200, 13) << rightLast << QPoint(2500, 100);
        // A work area that does not start at 0: the bottom is still compared with a height.
        const Areas offset = {QRect(0, 40, 1920, 1000)};
        // The area's height, 1000, is the limit, not its bottom at 1040: 995+13 = 1008 passes
        // 1000, and y becomes 50.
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

    // A note stays unless too little of it is seen; then it moves 50,50 past the first work area's
    // top-left.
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
        // At -180,-3 the seen part spans x 0..20 and y 0..10, 20 by 10, which is enough; one pixel
        // less either way, as in the next two rows, moves it.
        QTest::newRow("20 x 10 seen stays")
            << QRect(-180, -3, 200, 13) << single << QPoint(-180, -3);
        QTest::newRow("19 wide seen moves")
            << QRect(-181, 100, 200, 13) << single << QPoint(50, 50);
        QTest::newRow("9 high seen moves") << QRect(100, -4, 200, 13) << single << QPoint(50, 50);
        // Coordinates near the bottom of the int range must not overflow while the seen part is
        // worked out.
        QTest::newRow("the far corner of the 32-bit range")
            << QRect(-2147483647, -2147483647, 1000, 130) << single << QPoint(50, 50);

        // A display that is gone: the note stood on the second one. The first display's work
        // area need not start at 0, 0.
        const Areas panelOnTop = {QRect(0, 30, 1920, 1050)};
        // The first area starts at 0,30, so the note goes to 0+50, 30+50, which is 50,80.
        QTest::newRow("display gone") << QRect(2500, 100, 200, 13) << panelOnTop << QPoint(50, 80);
        const Areas two = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("on the second display")
            << QRect(2500, 100, 200, 13) << two << QPoint(2500, 100);
        // The second display is only 1024 high, so a note spanning 1030..1043 lies in no area and
        // moves to 50,50.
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

    // The check at the start and when the displays change, on the layouts of real desks.
    void fitOnScreens_data()
    {
        QTest::addColumn<QRect>("note");
        QTest::addColumn<Areas>("workAreas");
        QTest::addColumn<QPoint>("expected");

        // A single display keeps today's results.
        const Areas single = {QRect(0, 0, 1920, 1040)};
        QTest::newRow("single: past the right edge")
            << QRect(1800, 100, 200, 13) << single << QPoint(50, 100);
        QTest::newRow("single: right edge on the display's")
            << QRect(1720, 100, 200, 13) << single << QPoint(1720, 100);
        QTest::newRow("single: below the bottom")
            << QRect(100, 1030, 200, 13) << single << QPoint(100, 50);
        QTest::newRow("single: bottom on the display's")
            << QRect(100, 1027, 200, 13) << single << QPoint(100, 1027);
        QTest::newRow("single: partly left of it stays")
            << QRect(-150, 100, 200, 13) << single << QPoint(-150, 100);
        QTest::newRow("single: far off to the left")
            << QRect(-3000, 100, 200, 13) << single << QPoint(50, 50);

        // The primary display, listed first, is on the right.
        const Areas primaryRight = {QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
        // With the first area at 1920..3840, notes on either display stay, whatever order the
        // displays are listed in.
        QTest::newRow("primary on the right: note on it")
            << QRect(2500, 300, 200, 13) << primaryRight << QPoint(2500, 300);
        QTest::newRow("primary on the right: note on the left one")
            << QRect(300, 300, 200, 13) << primaryRight << QPoint(300, 300);
        // 3800+200 = 4000 passes the right display's edge at 3840, so x becomes 50 and y stays.
        QTest::newRow("primary on the right: past its right edge")
            << QRect(3800, 300, 200, 13) << primaryRight << QPoint(50, 300);
        // The last display listed lies left of the first.
        const Areas leftLast = {QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};
        QTest::newRow("last display left of the first: note on the first")
            << QRect(100, 100, 200, 13) << leftLast << QPoint(100, 100);

        const Areas stacked = {QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)};
        QTest::newRow("stacked: note on the lower display")
            << QRect(300, 1500, 200, 13) << stacked << QPoint(300, 1500);
        // The note spans 1075..1088 and crosses the border at 1080, so no single area holds it and
        // y becomes 50 while x stays.
        QTest::newRow("stacked: across both")
            << QRect(300, 1075, 200, 13) << stacked << QPoint(300, 50);

        // A laptop beside a taller screen: the smallest height is not the bottom of the other.
        const Areas unequal = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        QTest::newRow("unequal heights: low on the tall screen")
            << QRect(2500, 1200, 200, 13) << unequal << QPoint(2500, 1200);
        // At 1200..1213 the note is below the laptop's 1080 and left of the taller screen, so y
        // becomes 50.
        QTest::newRow("unequal heights: below the laptop, seen by nothing")
            << QRect(300, 1200, 200, 13) << unequal << QPoint(300, 50);

        // The display the note stood on is gone.
        const Areas leftOnly = {QRect(0, 0, 1920, 1080)};
        QTest::newRow("display removed: right of the one left")
            << QRect(2500, 300, 200, 13) << leftOnly << QPoint(50, 300);
        QTest::newRow("display removed: below the one left")
            << QRect(300, 1500, 200, 13) << leftOnly << QPoint(300, 50);
        const Areas rightOnly = {QRect(1920, 30, 1920, 1050)};
        // Seen by nothing and left of the only area, the note moves 50 past that area's top-left,
        // to 1920+50, 30+50.
        QTest::newRow("display removed: left of the one left")
            << QRect(300, 300, 200, 13) << rightOnly << QPoint(1970, 80);

        // A work area need not start at 0: a note the work area holds stays.
        const Areas panelOnTop = {QRect(0, 40, 1920, 1000)};
        // The area covers y 40..1040, so a note spanning 995..1008 fits and stays, where
        // keepOnScreen moved the same note because it compares with the height.
        QTest::newRow("held by a work area below a panel")
            << QRect(100, 995, 200, 13) << panelOnTop << QPoint(100, 995);
        QTest::newRow("no displays") << QRect(5000, 5000, 200, 13) << Areas() << QPoint(5000, 5000);
    }
    void fitOnScreens()
    {
        QFETCH(QRect, note);
        QFETCH(Areas, workAreas);
        QFETCH(QPoint, expected);
        QCOMPARE(::fitOnScreens(note, workAreas), expected);
    }
};

// No application object is made; these are pure geometry tests.
QTEST_APPLESS_MAIN(tst_ScreenFit)
#include "tst_ScreenFit.moc"
