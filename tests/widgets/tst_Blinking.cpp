// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/MonochromeEffect.h"

#include <QCheckBox>
#include <QElapsedTimer>

// Each test starts with the note shown and its first show over, blinking off.
class tst_Blinking : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void startsStill()
    {
        QVERIFY(!settingsWindow()->blinkingBox->isChecked());
        QVERIFY(!noteWindow()->blinkTimer->isActive());
        QVERIFY(!noteWindow()->greyEffect->isEnabled());
    }

    // Grey a second after the box is checked, and the colours back a second later.
    void greyComesAfterOneSecond()
    {
        QElapsedTimer clock;
        clock.start();
        settingsWindow()->blinkingBox->setChecked(true);
        QVERIFY(noteWindow()->blinkTimer->isActive());
        QVERIFY(!noteWindow()->greyEffect->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(noteWindow()->greyEffect->isEnabled(), 10000);
        // A one-second tick may fire up to 5 % early, so 950 ms is the earliest the grey can
        // appear.
        QVERIFY(clock.elapsed() >= 950);
        QTRY_VERIFY_WITH_TIMEOUT(!noteWindow()->greyEffect->isEnabled(), 10000);
        QVERIFY(clock.elapsed() >= 1900); // a timer's tick comes no earlier than 5 % before time
    }

    void uncheckingDuringGreyBringsColoursBack()
    {
        settingsWindow()->blinkingBox->setChecked(true);
        // Switching by hand reaches the grey phase at once instead of waiting for the timer's
        // tick.
        noteWindow()->switchGrey(); // into the grey phase
        QVERIFY(noteWindow()->greyEffect->isEnabled());
        // Unchecking must do two things: stop the timer and turn off the grey, even in the middle
        // of a grey phase.
        settingsWindow()->blinkingBox->setChecked(false);
        QVERIFY(!noteWindow()->greyEffect->isEnabled());
        QVERIFY(!noteWindow()->blinkTimer->isActive());
    }

    void checkAndUncheckQuicklyShowsNoGrey()
    {
        settingsWindow()->blinkingBox->setChecked(true);
        settingsWindow()->blinkingBox->setChecked(false);
        // 1200 ms is past the first one-second tick, so a timer left running by the quick uncheck
        // would have turned the grey on by now.
        QTest::qWait(1200);
        QVERIFY(!noteWindow()->greyEffect->isEnabled());
    }

    void goesOnWhileTheSettingsWindowIsClosed()
    {
        // The blinking lives in the note, not in the settings window, so closing that window must
        // not stop it.
        noteWindow()->settingsItem->trigger();
        settingsWindow()->blinkingBox->setChecked(true);
        settingsWindow()->close();
        QVERIFY(noteWindow()->blinkTimer->isActive());
        noteWindow()->settingsItem->trigger();
        QVERIFY(settingsWindow()->blinkingBox->isChecked());
        QVERIFY(noteWindow()->blinkTimer->isActive());
    }

    void newColourShowsInBothPhases()
    {
        noteWindow()->settingsItem->trigger();
        settingsWindow()->blinkingBox->setChecked(true);
        settingsWindow()->colorList->setColor(0xFF0000FF); // blue background
        QCOMPARE(QColor(pixelOf(noteWindow(), QPoint(180, 10))), QColor(0, 0, 255));
        noteWindow()->switchGrey();
        // Once the grey effect is on, pure blue must come out as equal red, green and blue at
        // blue's luminance weight.
        const QRgb grey = pixelOf(noteWindow(), QPoint(180, 10));
        QCOMPARE(qRed(grey), qGreen(grey));
        QCOMPARE(qGreen(grey), qBlue(grey));
        QCOMPARE(qRed(grey), 18); // 0.0722 * 255
    }
};

QTEST_MAIN(tst_Blinking)
#include "tst_Blinking.moc"
