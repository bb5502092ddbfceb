// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "core/NamedColors.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorBox.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/TrackBar.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace
{

// Maps the list's selected row to its entry in namedColors, so rows must follow that order. No
// selection (-1) gives an empty string, which the data rows use for "no row".
QString selectedName(const PinletWindows &w)
{
    const int row = w.settingsWindow()->colorList->selectedRow();
    return row >= 0 ? namedColors()[row].name : QString();
}

// Selects the row whose text matches name exactly and clears any other selection, as a user's pick
// would.
void pickRow(const PinletWindows &w, const QString &name)
{
    const auto found = w.settingsWindow()->colorList->findItems(name, Qt::MatchExactly);
    // QVERIFY here leaves only this helper; the calling test still records the failure.
    QVERIFY(!found.isEmpty());
    w.settingsWindow()->colorList->setCurrentItem(found.first(),
                                                  QItemSelectionModel::ClearAndSelect);
}

QSlider *drawnSlider(TrackBar *trackBar)
{
    // TrackBar holds a QSlider child that draws and takes mouse and wheel input; the first one
    // found is used.
    return trackBar->findChild<QSlider *>();
}

// Where the thumb of a slider is drawn.
QPoint thumbCentre(QSlider *slider)
{
    // The option is filled as the slider fills it to paint itself. The style therefore returns the
    // same handle rectangle that is on screen.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // A press or release names the left button as the one that changed, while a move names none.
    // held gives the buttons down during the event.
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void reopen(const PinletWindows &w)
{
    // Closing first makes the next trigger show the window again, so its show handler runs.
    w.settingsWindow()->close();
    w.noteWindow()->settingsItem->trigger();
}

} // namespace

// Exercises the settings window against the note model: its layout, the colour list, the sliders,
// keyboard handling and accessibility.
class tst_SettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout()
    {
        PinletWindows w;
        QCOMPARE(w.settingsWindow()->windowTitle(), QStringLiteral("Pinlet 諸設定"));
        // The window has the fixed size 217x410.
        QCOMPARE(w.settingsWindow()->size(), QSize(217, 410));
        QCOMPARE(w.settingsWindow()->blinkingBox->text(), QStringLiteral("フォーム点滅"));
        QVERIFY(w.settingsWindow()->backgroundChoice->isChecked());
        // Before any showing, both swatches hold 0.
        QCOMPARE(w.settingsWindow()->backgroundSwatch->color(), 0u);
        QCOMPARE(w.settingsWindow()->textColorSwatch->color(), 0u);
        // The colour list is made as the window first opens, shown with the rest.
        QVERIFY(!w.settingsWindow()->colorList);
        w.noteWindow()->settingsItem->trigger();
        QVERIFY(w.settingsWindow()->colorList);
        QVERIFY(w.settingsWindow()->colorList->isVisible());
        // One row for each of the 148 entries.
        QCOMPARE(w.settingsWindow()->colorList->count(), 148);
        QCOMPARE(w.settingsWindow()->colorList->geometry(), QRect(8, 174, 193, 200));
        QCOMPARE(w.settingsWindow()->colorList->accessibleName(), QStringLiteral("フォームの色"));
        // The stored tab order.
        const QList<QWidget *> expected = {
            w.settingsWindow()->widthSlider,     w.settingsWindow()->colorList,
            w.settingsWindow()->blinkingBox,     w.settingsWindow()->backgroundChoice,
            w.settingsWindow()->textColorChoice, w.settingsWindow()->textSizeSlider};
        // Walks the focus chain from widthSlider until it comes round again. It keeps each
        // expected widget on its first visit and skips all others, so only their relative order is
        // compared.
        QList<QWidget *> chain;
        QWidget *widget = w.settingsWindow()->widthSlider;
        do {
            if (expected.contains(widget) && !chain.contains(widget))
                chain << widget;
            widget = widget->nextInFocusChain();
        } while (widget != w.settingsWindow()->widthSlider);
        QCOMPARE(chain, expected);
    }

    void firstShowingWithDefaults()
    {
        PinletWindows w;
        // With no settings file, the first showing applies the defaults.
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        QCOMPARE(selectedName(w), QStringLiteral("Yellow"));
        QCOMPARE(w.settingsWindow()->backgroundSwatch->color(), 0xFFFFFF00u);
        QCOMPARE(w.settingsWindow()->textColorSwatch->color(), 0xFF000000u);
        QVERIFY(w.settingsWindow()->backgroundChoice->isChecked());
        // -256 is opaque yellow 0xFFFFFF00 as a signed value; readBackColor gives it back
        // unsigned.
        QCOMPARE(w.model().backgroundColor(), -256);
        QCOMPARE(w.noteWindow()->readBackColor(), std::optional<quint32>(0xFFFFFF00));
        // The defaults are a width of 200 and a text size of 15.
        QCOMPARE(w.settingsWindow()->widthCaption->text(), QStringLiteral("フォーム横幅 = 200"));
        QCOMPARE(w.settingsWindow()->textSizeSlider->value(), 15.0);
    }

    // A colour chosen in the list (or read from the file) reaches the note, the swatch of the
    // colour being chosen, and the list's row when the window opens again.
    void colours_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("textColour"); // "文字の色" chosen before the row
        QTest::addColumn<QString>("row");     // the row picked; none: the window only opens
        QTest::addColumn<qint32>("colorF");
        QTest::addColumn<qint32>("colorM");
        QTest::addColumn<quint32>("swatch");
        QTest::addColumn<QString>("rowShown");    // the list's row as it stands; none: no row
        QTest::addColumn<QString>("rowReopened"); // the same once the window opens again

        // Opaque yellow 0xFFFFFF00 and opaque black 0xFF000000, as the signed values the model
        // holds.
        const qint32 yellow = -256;
        const qint32 black = -16777216;
        // Cyan and Aqua are one colour: the list finds its first row with it.
        QTest::newRow("cyan reopens as aqua")
            << QByteArray() << false << "Cyan" << qint32(0xFF00FFFF) << black << 0xFF00FFFFu
            << "Cyan"
            << "Aqua";
        // Half-transparent yellow: no row holds it, and the swatch shows none.
        QTest::newRow("a colour no row has")
            << QByteArray("[edit]\ncolorF=0x80FFFF00\n") << false << QString() << qint32(0x80FFFF00)
            << black << 0u << QString() << QString();
        // "Null" is fully transparent: chosen, it shows no row again, as any colour alpha 0.
        QTest::newRow("null background")
            << QByteArray() << false << "Null" << 0 << black << 0u << "Null" << QString();
        // The text colour leaves the background alone; the window opens again on the background.
        QTest::newRow("text colour")
            << QByteArray() << true << "Red" << yellow << qint32(0xFFFF0000) << 0xFFFF0000u << "Red"
            << "Yellow";
    }
    // Each row starts from new windows, so no choice made in one row reaches the next.
    void colours()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, textColour);
        QFETCH(QString, row);
        QFETCH(qint32, colorF);
        QFETCH(qint32, colorM);
        QFETCH(quint32, swatch);
        QFETCH(QString, rowShown);
        QFETCH(QString, rowReopened);
        PinletWindows w;
        // The file is written before the first showing, so its values are the ones read.
        if (!file.isEmpty())
            w.writeSettings(file);
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        // The text-colour choice is checked before the row is picked, so the pick goes to the text
        // colour.
        if (textColour)
            w.settingsWindow()->textColorChoice->setChecked(true);
        if (!row.isEmpty())
            pickRow(w, row);
        QCOMPARE(w.model().backgroundColor(), colorF);
        QCOMPARE(w.model().textColor(), colorM);
        // The colour must agree in the model, in the note window and in its edit.
        QCOMPARE(w.noteWindow()->readBackColor(), std::optional<quint32>(quint32(colorF)));
        QCOMPARE(w.noteWindow()->noteEdit->textColor(), quint32(colorM));
        // Only the swatch of the choice in use is compared.
        QCOMPARE((textColour ? w.settingsWindow()->textColorSwatch
                             : w.settingsWindow()->backgroundSwatch)
                     ->color(),
                 swatch);
        QCOMPARE(selectedName(w), rowShown);
        // Reopening shows the window on the background choice again, so the list selects the row
        // of the background colour.
        reopen(w);
        QCOMPARE(selectedName(w), rowReopened);
        QCOMPARE(w.model().backgroundColor(), colorF);
        QCOMPARE(w.model().textColor(), colorM);
    }

    void sameRowForTheOtherColourDoesNothing()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        QCOMPARE(selectedName(w), QStringLiteral("Yellow"));
        // Switching to the text colour leaves the list on Yellow, so picking Yellow again is no
        // change of row.
        w.settingsWindow()->textColorChoice->setChecked(true);
        QSignalSpy changes(w.settingsWindow()->colorList, &ColorListBox::colorChanged);
        pickRow(w, QStringLiteral("Yellow"));
        // No colorChanged is emitted, and the text colour stays opaque black.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(w.model().textColor(), qint32(0xFF000000));
    }

    void showingWithTextColourChecked()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        w.settingsWindow()->textColorChoice->setChecked(true);
        w.settingsWindow()->close();
        // The spy starts after the close, so it counts only what the next showing does.
        QSignalSpy textColorToggles(w.settingsWindow()->textColorChoice, &QRadioButton::toggled);
        w.noteWindow()->settingsItem->trigger();
        // Showing again unchecks the text-colour choice once and leaves the background choice
        // checked.
        QCOMPARE(textColorToggles.size(), 1);
        QVERIFY(!w.settingsWindow()->textColorChoice->isChecked());
        QVERIFY(w.settingsWindow()->backgroundChoice->isChecked());
    }

    void narrowNote()
    {
        PinletWindows w;
        // A width below the slider's range is brought into it as it is read.
        w.writeSettings("[form]\nwidth=5\n");
        QVERIFY(w.showFirstTime());
        // 5 becomes 20, the slider's minimum, as it is read.
        QCOMPARE(w.noteWindow()->width(), 20);
        w.noteWindow()->settingsItem->trigger();
        QCOMPARE(w.settingsWindow()->widthSlider->value(), 20.0);
        QCOMPARE(w.noteWindow()->width(), 20);
        QCOMPARE(w.settingsWindow()->widthCaption->text(), QStringLiteral("フォーム横幅 = 20"));
    }

    void listSelectionRules()
    {
        PinletWindows w;
        w.noteWindow()->settingsItem->trigger();
        QSignalSpy changes(w.settingsWindow()->colorList, &ColorListBox::colorChanged);
        w.settingsWindow()->colorList->setColor(0xFFFF00FF); // Magenta: the first row with it
        QCOMPARE(selectedName(w), QStringLiteral("Fuchsia"));
        QCOMPARE(changes.size(), 1);
        // The same colour again selects nothing new and emits nothing.
        w.settingsWindow()->colorList->setColor(0xFFFF00FF);
        QCOMPARE(changes.size(), 1);
        w.settingsWindow()->colorList->setColor(0x12345678); // no row: the selection stays
        QCOMPARE(selectedName(w), QStringLiteral("Fuchsia"));
        QCOMPARE(changes.size(), 1);
        // 0 clears the selection and sets the list's colour to 0, emitting a second change.
        w.settingsWindow()->colorList->setColor(0);
        QCOMPARE(w.settingsWindow()->colorList->selectedRow(), -1);
        QCOMPARE(w.settingsWindow()->colorList->color(), 0u);
        QCOMPARE(changes.size(), 2);
    }

    void keyboardFocusSelectsNothing()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        // The selection is cleared first, so a focus change that selected the current row would
        // show.
        w.settingsWindow()->colorList->setColor(0);
        const qint32 before = w.model().backgroundColor();
        // Tab focus, then processEvents for anything handled later. The list must stay without a
        // selection, and the background colour must not change.
        w.settingsWindow()->colorList->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(w.settingsWindow()->colorList->selectedRow(), -1);
        QCOMPARE(w.model().backgroundColor(), before);
    }

    void assistiveToolsSeeNamesAndTheUsersUnits()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        // The size is set through the model, so the slider shows it too.
        w.model().setTextSize(16);
        QAccessibleInterface *size =
            QAccessible::queryAccessibleInterface(w.settingsWindow()->textSizeSlider);
        QVERIFY(size);
        QCOMPARE(size->role(), QAccessible::Slider);
        QCOMPARE(size->text(QAccessible::Name), QStringLiteral("フォントサイズ"));
        // The value interface reports the user's units: 16 within 10 to 100.
        QAccessibleValueInterface *value = size->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 16.0);
        QCOMPARE(value->minimumValue().toDouble(), 10.0);
        QCOMPARE(value->maximumValue().toDouble(), 100.0);
        QCOMPARE(size->childCount(), 0); // not the drawing slider's 1600 in 1000 to 10000
        // A value set through the interface reaches the model.
        value->setCurrentValue(20);
        QCOMPARE(w.model().textSize(), 20);

        QAccessibleInterface *width =
            QAccessible::queryAccessibleInterface(w.settingsWindow()->widthSlider);
        QCOMPARE(width->text(QAccessible::Name), QStringLiteral("フォーム横幅"));
        // The width reports 200 within 20 to 1000.
        QCOMPARE(width->valueInterface()->currentValue().toDouble(), 200.0);
        QCOMPARE(width->valueInterface()->minimumValue().toDouble(), 20.0);
        QCOMPARE(width->valueInterface()->maximumValue().toDouble(), 1000.0);

        // The list takes the name of the colour it sets.
        w.noteWindow()->settingsItem->trigger();
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(w.settingsWindow()->colorList);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("フォームの色"));
        // Checking the text-colour choice renames the list.
        w.settingsWindow()->textColorChoice->setChecked(true);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("文字の色"));
    }

    void theTrackAndTheWheelMoveTheSliders_data()
    {
        // page is how far one click on the track moves the value: 5 for text size, 50 for width.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("page");
        QTest::newRow("text size") << QStringLiteral("TrackBar2") << 5.0;
        QTest::newRow("width") << QStringLiteral("TrackBar1") << 50.0;
    }
    void theTrackAndTheWheelMoveTheSliders()
    {
        QFETCH(QString, name);
        QFETCH(double, page);
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        auto *trackBar = w.settingsWindow()->findChild<TrackBar *>(name);
        QSlider *slider = drawnSlider(trackBar);
        QVERIFY(slider);
        // What the slider drives: the model's text size for TrackBar2, the note's width for
        // TrackBar1.
        const auto applied = [&] {
            return name == QLatin1String("TrackBar2") ? double(w.model().textSize())
                                                      : double(w.noteWindow()->width());
        };
        const double start = trackBar->value();

        // A click on the track right of the thumb: one page.
        const QPoint right(slider->width() - 3, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, {}, right);
        // One click moves the value by exactly one page, and the note follows at once.
        QCOMPARE(trackBar->value(), start + page);
        QCOMPARE(applied(), start + page);

        // Held there, it goes on.
        QTest::mousePress(slider, Qt::LeftButton, {}, right);
        // Held down, the slider repeats. QTRY_VERIFY waits until the value is at least three pages
        // past the start.
        QTRY_VERIFY(trackBar->value() >= start + 3 * page);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, right);
        // After the release, the applied value equals the slider's.
        QCOMPARE(applied(), trackBar->value());

        // A notch of the wheel down takes whole steps off.
        const double before = trackBar->value();
        // An angle delta of (0, -120) is one notch of the wheel downward.
        QWheelEvent wheel(QPointF(10, 5), slider->mapToGlobal(QPointF(10, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        // At least one whole step comes off, and the value stays a whole number.
        QVERIFY2(trackBar->value() <= before - 1, qPrintable(QString::number(trackBar->value())));
        QCOMPARE(trackBar->value(), std::round(trackBar->value()));
        QCOMPARE(applied(), trackBar->value());
    }

    void draggingTheThumb_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("width") << QStringLiteral("TrackBar1");
        QTest::newRow("text size") << QStringLiteral("TrackBar2");
    }
    void draggingTheThumb()
    {
        QFETCH(QString, name);
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        auto *trackBar = w.settingsWindow()->findChild<TrackBar *>(name);
        QSlider *slider = drawnSlider(trackBar);
        QSignalSpy changes(trackBar, &TrackBar::valueChanged);
        const double start = trackBar->value();
        // The press lands on the thumb's centre, so the slider takes it as the start of a drag.
        QPoint at = thumbCentre(slider);
        sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        QVERIFY(slider->isSliderDown());
        // Ten moves of 7 px carry the thumb 70 px right with the button held.
        for (int i = 0; i < 10; ++i) {
            at += QPoint(7, 0);
            sendMouse(slider, QEvent::MouseMove, at, Qt::LeftButton);
        }
        sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(!slider->isSliderDown());
        QVERIFY2(trackBar->value() > start, qPrintable(QString::number(trackBar->value())));
        QVERIFY(changes.size() > 1); // every step of the drag
        if (name == QLatin1String("TrackBar1")) {
            // The note and its edit take the new width, and the caption shows the same number.
            QCOMPARE(w.noteWindow()->width(), int(trackBar->value()));
            QCOMPARE(w.noteWindow()->noteEdit->width(), w.noteWindow()->width());
            QCOMPARE(w.settingsWindow()->widthCaption->text(),
                     QStringLiteral("フォーム横幅 = ") + QString::number(w.noteWindow()->width()));
        } else {
            // A drag stops on whole sizes only, and the note follows.
            QCOMPARE(trackBar->value(), std::round(trackBar->value()));
            // The model's text size and its caption follow the slider.
            QCOMPARE(w.model().textSize(), int(trackBar->value()));
            QCOMPARE(w.settingsWindow()->textSizeCaption->text(),
                     QStringLiteral("フォントサイズ=") + QString::number(w.model().textSize()));
        }
    }

    void theSelectionCannotBeCleared()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        w.settingsWindow()->textColorChoice->setChecked(true);
        // Two picks make Red the current row and the text colour red.
        pickRow(w, QStringLiteral("Black"));
        pickRow(w, QStringLiteral("Red"));
        QCOMPARE(w.model().textColor(), qint32(0xFFFF0000));
        ColorListBox *list = w.settingsWindow()->colorList;
        const QRect row = list->visualItemRect(list->currentItem());
        // The row must lie inside the viewport for the click to land on it.
        QVERIFY(list->viewport()->rect().contains(row.center()));
        // A Ctrl+click on the selected row here, and Ctrl+Space below, are the usual ways to
        // toggle a selection off. Both must leave Red selected and the colour as it was.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
        QCOMPARE(selectedName(w), QStringLiteral("Red"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(selectedName(w), QStringLiteral("Red"));
        QCOMPARE(w.model().textColor(), qint32(0xFFFF0000));
        // Another row is chosen as ever.
        QTest::keyClick(list, Qt::Key_Down);
        // Down moves to the next row, Rosybrown.
        QCOMPARE(selectedName(w), QStringLiteral("Rosybrown"));
    }

    void escapeCloses_data()
    {
        // The object name of the widget that gets the key press.
        QTest::addColumn<QString>("focused");
        QTest::newRow("colour list") << QStringLiteral("ColorListBox1");
        QTest::newRow("slider") << QStringLiteral("TrackBar2");
        QTest::newRow("radio button") << QStringLiteral("rbtnMoj");
    }
    void escapeCloses()
    {
        QFETCH(QString, focused);
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.noteWindow()->settingsItem->trigger();
        QVERIFY(w.settingsWindow()->isVisible());
        auto *widget = w.settingsWindow()->findChild<QWidget *>(focused);
        // Escape sent to any of these widgets closes the settings window but leaves the note open.
        QTest::keyClick(widget, Qt::Key_Escape);
        QVERIFY(!w.settingsWindow()->isVisible());
        QVERIFY(w.noteWindow()->isVisible());
    }

    void theCaptionsHaveAir()
    {
        PinletWindows w;
        // Checks both caption and swatch pairs: the background pair and the text-colour pair.
        for (const auto &[radio, swatch] :
             {std::pair<QRadioButton *, ColorBox *>{w.settingsWindow()->backgroundChoice,
                                                    w.settingsWindow()->backgroundSwatch},
              {w.settingsWindow()->textColorChoice, w.settingsWindow()->textColorSwatch}}) {
            // The whole caption is drawn, and a few pixels lie between it and the swatch.
            QVERIFY(radio->width() >= radio->sizeHint().width());
            QVERIFY2(swatch->x() - (radio->x() + radio->sizeHint().width()) >= 4,
                     qPrintable(radio->text()));
            QCOMPARE(swatch->y(), radio->y());
            QVERIFY(swatch->geometry().right() < w.settingsWindow()->width());
        }
    }

    // A view of the note model: it follows the model and changes it without any note window.
    void followsTheModelWithoutANote()
    {
        // A bare model with a settings window built on it, and no note window.
        NoteModel model;
        SettingsWindow settings(model);
        // 300.4 shows as 300 on both the slider and the caption.
        model.setWidth(300.4);
        QCOMPARE(settings.widthSlider->value(), 300.0);
        QCOMPARE(settings.widthCaption->text(), QStringLiteral("フォーム横幅 = 300"));
        // 120 is above the text-size maximum of 100, so the slider and the caption show 100.
        model.setTextSize(120);
        QCOMPARE(settings.textSizeSlider->value(), 100.0);
        QCOMPARE(settings.textSizeCaption->text(), QStringLiteral("フォントサイズ=100"));
        // 37.5 reaches the model rounded to 38.
        settings.textSizeSlider->setValue(37.5);
        QCOMPARE(model.textSize(), 38);
        // A drag that stops near the size held snaps back to it.
        settings.textSizeSlider->setValue(38.3);
        QCOMPARE(settings.textSizeSlider->value(), 38.0);
        // 1500 is beyond the width maximum and reaches the model as 1000.
        settings.widthSlider->setValue(1500);
        QCOMPARE(model.width(), 1000);
        // The blinking box sets the model's blinking flag directly.
        settings.blinkingBox->setChecked(true);
        QVERIFY(model.blinking());
    }
};

QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
