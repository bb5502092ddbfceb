// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/TrackBar.h"

#include <QLabel>
#include <QSignalSpy>

// Tests how the note model, the note window and the settings window's width and text-size sliders
// keep each other in step. The rows below show the fixture's start state: width 200, text size 15,
// and the note at (100, 100).
class tst_Sizing : public ShownNoteTest
{
    Q_OBJECT
private slots:
    // Both sliders start at their lowest values, which Home reaches in sliderKeys. The captions
    // carry no value yet, which shows that no change handler ran while the windows were built.
    void nothingFiresWhileCreating()
    {
        PinletWindows fresh;
        QCOMPARE(fresh.settingsWindow()->widthSlider->value(), 20.0);
        QCOMPARE(fresh.settingsWindow()->textSizeSlider->value(), 10.0);
        QCOMPARE(fresh.settingsWindow()->widthCaption->text(), QStringLiteral("フォーム横幅"));
        QCOMPARE(fresh.settingsWindow()->textSizeCaption->text(), QStringLiteral("フォントサイズ"));
        QCOMPARE(fresh.noteWindow()->size(), QSize(200, 25));
    }

    // A view of the note model: the note follows it without any settings window.
    void noteFollowsTheModelWithoutTheSettingsWindow()
    {
        // The note window is built on the model alone, so any change it shows must come from the
        // model's own signals.
        NoteModel model;
        NoteWindow note(model);
        model.setTextSize(30);
        // A text size of 30 gives a height of 30*13/10 = 39, which fits every row of
        // setTextSize_data.
        QCOMPARE(note.height(), 39);
        QCOMPARE(note.noteEdit->height(), 39);
        QCOMPARE(note.noteEdit->font().pixelSize(), 30);
        model.setWidth(300);
        QCOMPARE(note.width(), 300);
        QCOMPARE(note.noteEdit->width(), 300);
        model.setBlinking(true);
        QVERIFY(note.blinkTimer->isActive());
        model.setBlinking(false);
        QVERIFY(!note.blinkTimer->isActive());
    }

    // Each row gives the requested size, the size kept after clamping to 10..100, and the height.
    // The heights fit size*13/10 with the remainder dropped: 25 gives 325/10 = 32, and 95 gives
    // 1235/10 = 123.
    void setTextSize_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("0") << 0 << 10 << 13;
        QTest::newRow("-5") << -5 << 10 << 13;
        QTest::newRow("25") << 25 << 25 << 32;
        QTest::newRow("45") << 45 << 45 << 58;
        QTest::newRow("85") << 85 << 85 << 110;
        QTest::newRow("95") << 95 << 95 << 123;
        QTest::newRow("101") << 101 << 100 << 130;
    }
    void setTextSize()
    {
        QFETCH(int, requested);
        QFETCH(int, size);
        QFETCH(int, height);
        // The spy is made before the change, so it counts only the emissions this request causes.
        QSignalSpy sizeChanges(settingsWindow()->textSizeSlider, &TrackBar::valueChanged);
        model().setTextSize(requested);
        QCOMPARE(model().textSize(), size);
        QCOMPARE(noteWindow()->noteEdit->font().pixelSize(), size);
        QCOMPARE(noteWindow()->noteEdit->height(), height);
        QCOMPARE(noteWindow()->height(), height);
        QCOMPARE(noteWindow()->width(), 200); // the width is not touched
        QCOMPARE(settingsWindow()->textSizeSlider->value(), double(size));
        QCOMPARE(settingsWindow()->textSizeCaption->text(),
                 QStringLiteral("フォントサイズ=%1").arg(size));
        // The fixture already sits at 15, so only a request ending at 15 would leave the slider
        // silent. No row ends there, so each row expects one emission.
        QCOMPARE(sizeChanges.size(), size == 15 ? 0 : 1);
    }

    // Each row gives the slider's start value, the value then set, the whole width that results,
    // and how many times valueChanged should fire.
    void widthSlider_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("set");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("changes");
        // The rows fit rounding halves to the even whole number: 20.5 gives 20 and 21.5 gives 22.
        // A set that rounds or clamps to the current value, such as 200.4 or 1500 at 1000, fires
        // nothing.
        QTest::newRow("20.5 goes to 20") << 200.0 << 20.5 << 20 << 1;
        QTest::newRow("21.5 goes to 22") << 200.0 << 21.5 << 22 << 1;
        QTest::newRow("1500 gives 1000") << 200.0 << 1500.0 << 1000 << 1;
        QTest::newRow("1500 at 1000 does nothing") << 1000.0 << 1500.0 << 1000 << 0;
        QTest::newRow("same value does nothing") << 200.0 << 200.0 << 200 << 0;
        QTest::newRow("200.4 at 200 does nothing") << 200.0 << 200.4 << 200 << 0;
    }
    void widthSlider()
    {
        QFETCH(double, start);
        QFETCH(double, set);
        QFETCH(int, width);
        QFETCH(int, changes);
        // The start value is set before the spy exists, so only the second setValue is counted.
        settingsWindow()->widthSlider->setValue(start);
        QSignalSpy spy(settingsWindow()->widthSlider, &TrackBar::valueChanged);
        settingsWindow()->widthSlider->setValue(set);
        QCOMPARE(spy.size(), changes);
        QCOMPARE(noteWindow()->width(), width);
        QCOMPARE(noteWindow()->noteEdit->width(), width);
        // A width change must resize the note without moving it.
        QCOMPARE(noteWindow()->pos(), QPoint(100, 100));
        QCOMPARE(settingsWindow()->widthCaption->text(),
                 QStringLiteral("フォーム横幅 = %1").arg(width));
    }

    void narrowNoteStaysUntilTheSliderMoves()
    {
        settingsWindow()->widthSlider->setValue(20);
        // The note is resized by hand to 5, below the slider's lowest value of 20.
        noteWindow()->resize(5, noteWindow()->height());
        QSignalSpy spy(settingsWindow()->widthSlider, &TrackBar::valueChanged);
        // A value of 3 clamps to 20, which the slider already holds. Nothing fires, so the narrow
        // note is left alone.
        settingsWindow()->widthSlider->setValue(3);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(noteWindow()->width(), 5);
    }

    void textSizeSliderRoundsDrags_data()
    {
        QTest::addColumn<double>("dragged");
        QTest::addColumn<int>("size");
        // 37.5 gives 38 and 36.5 gives 36, the same half-to-even rounding as the width rows.
        QTest::newRow("37.5") << 37.5 << 38;
        QTest::newRow("36.5") << 36.5 << 36;
        QTest::newRow("99.99") << 99.99 << 100;
    }
    void textSizeSliderRoundsDrags()
    {
        QFETCH(double, dragged);
        QFETCH(int, size);
        QSignalSpy spy(settingsWindow()->textSizeSlider, &TrackBar::valueChanged);
        settingsWindow()->textSizeSlider->setValue(dragged);
        QCOMPARE(model().textSize(), size);
        QCOMPARE(settingsWindow()->textSizeSlider->value(), double(size));
        QCOMPARE(spy.size(), 2); // the drag, and the guarded snap to the whole size
    }

    void sliderKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("size");
        // Starting from 200 and 15, Left and Up step down by one, while Right and Down step up.
        // Home and End jump to 20/10 and 1000/100.
        QTest::newRow("Left") << int(Qt::Key_Left) << 199.0 << 14.0;
        QTest::newRow("Up") << int(Qt::Key_Up) << 199.0 << 14.0;
        QTest::newRow("Right") << int(Qt::Key_Right) << 201.0 << 16.0;
        QTest::newRow("Down") << int(Qt::Key_Down) << 201.0 << 16.0;
        QTest::newRow("Home") << int(Qt::Key_Home) << 20.0 << 10.0;
        QTest::newRow("End") << int(Qt::Key_End) << 1000.0 << 100.0;
    }
    void sliderKeys()
    {
        QFETCH(int, key);
        QFETCH(double, width);
        QFETCH(double, size);
        // The same key goes to both sliders, so one row checks both.
        QTest::keyClick(settingsWindow()->widthSlider, Qt::Key(key));
        QTest::keyClick(settingsWindow()->textSizeSlider, Qt::Key(key));
        QCOMPARE(settingsWindow()->widthSlider->value(), width);
        QCOMPARE(noteWindow()->width(), int(width));
        QCOMPARE(model().textSize(), int(size));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output included below is
// needed for it to build.
QTEST_MAIN(tst_Sizing)
#include "tst_Sizing.moc"
