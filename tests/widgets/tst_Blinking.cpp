// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/MonochromeEffect.h"

#include <QCheckBox>
#include <QElapsedTimer>

class tst_Blinking : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void startsStill()
    {
        QVERIFY(!Form2->cbxTenmetu->isChecked());
        QVERIFY(!Form1->Timer2->isActive());
        QVERIFY(!Form1->MonochromeEffect1->isEnabled());
    }

    // Grey a second after the box is checked, and the colours back a second later.
    void greyComesAfterOneSecond()
    {
        QElapsedTimer clock;
        clock.start();
        Form2->cbxTenmetu->setChecked(true);
        QVERIFY(Form1->Timer2->isActive());
        QVERIFY(!Form1->MonochromeEffect1->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->MonochromeEffect1->isEnabled(), 10000);
        QVERIFY(clock.elapsed() >= 950);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->MonochromeEffect1->isEnabled(), 10000);
        QVERIFY(clock.elapsed() >= 1900); // a timer's tick comes no earlier than 5 % before time
    }

    void uncheckingDuringGreyBringsColoursBack()
    {
        Form2->cbxTenmetu->setChecked(true);
        Form1->Timer2Timer(); // into the grey phase
        QVERIFY(Form1->MonochromeEffect1->isEnabled());
        Form2->cbxTenmetu->setChecked(false);
        QVERIFY(!Form1->MonochromeEffect1->isEnabled());
        QVERIFY(!Form1->Timer2->isActive());
    }

    void checkAndUncheckQuicklyShowsNoGrey()
    {
        Form2->cbxTenmetu->setChecked(true);
        Form2->cbxTenmetu->setChecked(false);
        QTest::qWait(1200);
        QVERIFY(!Form1->MonochromeEffect1->isEnabled());
    }

    void goesOnWhileTheSettingsWindowIsClosed()
    {
        Form1->pmSizeForm->trigger();
        Form2->cbxTenmetu->setChecked(true);
        Form2->close();
        QVERIFY(Form1->Timer2->isActive());
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->cbxTenmetu->isChecked());
        QVERIFY(Form1->Timer2->isActive());
    }

    void newColourShowsInBothPhases()
    {
        Form1->pmSizeForm->trigger();
        Form2->cbxTenmetu->setChecked(true);
        Form2->ColorListBox1->setColor(0xFF0000FF); // blue background
        QCOMPARE(QColor(pixelOf(Form1, QPoint(180, 10))), QColor(0, 0, 255));
        Form1->Timer2Timer();
        const QRgb grey = pixelOf(Form1, QPoint(180, 10));
        QCOMPARE(qRed(grey), qGreen(grey));
        QCOMPARE(qGreen(grey), qBlue(grey));
        QCOMPARE(qRed(grey), 18); // 0.0722 * 255
    }
};

QTEST_MAIN(tst_Blinking)
#include "tst_Blinking.moc"
