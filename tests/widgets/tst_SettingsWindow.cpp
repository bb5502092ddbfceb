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

QString selectedName()
{
    const int row = Form2->ColorListBox1->selectedRow();
    return row >= 0 ? namedColors()[row].name : QString();
}

void pickRow(const QString &name)
{
    const auto found = Form2->ColorListBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    Form2->ColorListBox1->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
}

QSlider *drawnSlider(TrackBar *trackBar)
{
    return trackBar->findChild<QSlider *>();
}

// Where the thumb of a slider is drawn.
QPoint thumbCentre(QSlider *slider)
{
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
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void reopen()
{
    Form2->close();
    Form1->pmSizeForm->trigger();
}

} // namespace

class tst_SettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout()
    {
        PinletWindows w;
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Pinlet 諸設定"));
        QCOMPARE(Form2->size(), QSize(217, 410));
        QCOMPARE(Form2->cbxTenmetu->text(), QStringLiteral("フォーム点滅"));
        QVERIFY(Form2->rbtnForm->isChecked());
        QCOMPARE(Form2->cobxForm->color(), 0u);
        QCOMPARE(Form2->cobxMoj->color(), 0u);
        // The colour list is made as the window first opens, shown with the rest.
        QVERIFY(!Form2->ColorListBox1);
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->ColorListBox1);
        QVERIFY(Form2->ColorListBox1->isVisible());
        QCOMPARE(Form2->ColorListBox1->count(), 148);
        QCOMPARE(Form2->ColorListBox1->geometry(), QRect(8, 174, 193, 200));
        QCOMPARE(Form2->ColorListBox1->accessibleName(), QStringLiteral("フォームの色"));
        // The stored tab order.
        const QList<QWidget *> expected = {Form2->TrackBar1,  Form2->ColorListBox1,
                                           Form2->cbxTenmetu, Form2->rbtnForm,
                                           Form2->rbtnMoj,    Form2->TrackBar2};
        QList<QWidget *> chain;
        QWidget *widget = Form2->TrackBar1;
        do {
            if (expected.contains(widget) && !chain.contains(widget))
                chain << widget;
            widget = widget->nextInFocusChain();
        } while (widget != Form2->TrackBar1);
        QCOMPARE(chain, expected);
    }

    void firstShowingWithDefaults()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        QCOMPARE(selectedName(), QStringLiteral("Yellow"));
        QCOMPARE(Form2->cobxForm->color(), 0xFFFFFF00u);
        QCOMPARE(Form2->cobxMoj->color(), 0xFF000000u);
        QVERIFY(Form2->rbtnForm->isChecked());
        QCOMPARE(note.colorF, -256);
        QCOMPARE(Form1->readBackColor(), std::optional<quint32>(0xFFFFFF00));
        QCOMPARE(Form2->Label1->text(), QStringLiteral("フォーム横幅 = 200"));
        QCOMPARE(Form2->TrackBar2->value(), 15.0);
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
        if (!file.isEmpty())
            w.writeSettings(file);
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        if (textColour)
            Form2->rbtnMoj->setChecked(true);
        if (!row.isEmpty())
            pickRow(row);
        QCOMPARE(note.colorF, colorF);
        QCOMPARE(note.colorM, colorM);
        QCOMPARE(Form1->readBackColor(), std::optional<quint32>(quint32(colorF)));
        QCOMPARE(Form1->Edit1->textColor(), quint32(colorM));
        QCOMPARE((textColour ? Form2->cobxMoj : Form2->cobxForm)->color(), swatch);
        QCOMPARE(selectedName(), rowShown);
        reopen();
        QCOMPARE(selectedName(), rowReopened);
        QCOMPARE(note.colorF, colorF);
        QCOMPARE(note.colorM, colorM);
    }

    void sameRowForTheOtherColourDoesNothing()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        QCOMPARE(selectedName(), QStringLiteral("Yellow"));
        Form2->rbtnMoj->setChecked(true);
        QSignalSpy changes(Form2->ColorListBox1, &ColorListBox::Change);
        pickRow(QStringLiteral("Yellow"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(note.colorM, qint32(0xFF000000));
    }

    void showingWithTextColourChecked()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        Form2->rbtnMoj->setChecked(true);
        Form2->close();
        QSignalSpy mojChanges(Form2->rbtnMoj, &QRadioButton::toggled);
        Form1->pmSizeForm->trigger();
        QCOMPARE(mojChanges.size(), 1);
        QVERIFY(!Form2->rbtnMoj->isChecked());
        QVERIFY(Form2->rbtnForm->isChecked());
    }

    void narrowNote()
    {
        PinletWindows w;
        // A width below the slider's range is brought into it as it is read.
        w.writeSettings("[form]\nwidth=5\n");
        QVERIFY(w.showFirstTime());
        QCOMPARE(Form1->width(), 20);
        Form1->pmSizeForm->trigger();
        QCOMPARE(Form2->TrackBar1->value(), 20.0);
        QCOMPARE(Form1->width(), 20);
        QCOMPARE(Form2->Label1->text(), QStringLiteral("フォーム横幅 = 20"));
    }

    void listSelectionRules()
    {
        PinletWindows w;
        Form1->pmSizeForm->trigger();
        QSignalSpy changes(Form2->ColorListBox1, &ColorListBox::Change);
        Form2->ColorListBox1->setColor(0xFFFF00FF); // Magenta: the first row with it
        QCOMPARE(selectedName(), QStringLiteral("Fuchsia"));
        QCOMPARE(changes.size(), 1);
        Form2->ColorListBox1->setColor(0xFFFF00FF);
        QCOMPARE(changes.size(), 1);
        Form2->ColorListBox1->setColor(0x12345678); // no row: the selection stays
        QCOMPARE(selectedName(), QStringLiteral("Fuchsia"));
        QCOMPARE(changes.size(), 1);
        Form2->ColorListBox1->setColor(0);
        QCOMPARE(Form2->ColorListBox1->selectedRow(), -1);
        QCOMPARE(Form2->ColorListBox1->color(), 0u);
        QCOMPARE(changes.size(), 2);
    }

    void keyboardFocusSelectsNothing()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        Form2->ColorListBox1->setColor(0);
        const qint32 before = note.colorF;
        Form2->ColorListBox1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(Form2->ColorListBox1->selectedRow(), -1);
        QCOMPARE(note.colorF, before);
    }

    void assistiveToolsSeeNamesAndTheUsersUnits()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form2->mojTakaHenko(16);
        QAccessibleInterface *size = QAccessible::queryAccessibleInterface(Form2->TrackBar2);
        QVERIFY(size);
        QCOMPARE(size->role(), QAccessible::Slider);
        QCOMPARE(size->text(QAccessible::Name), QStringLiteral("フォントサイズ"));
        QAccessibleValueInterface *value = size->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 16.0);
        QCOMPARE(value->minimumValue().toDouble(), 10.0);
        QCOMPARE(value->maximumValue().toDouble(), 100.0);
        QCOMPARE(size->childCount(), 0); // not the drawing slider's 1600 in 1000 to 10000
        value->setCurrentValue(20);
        QCOMPARE(note.fontHeight, 20);

        QAccessibleInterface *width = QAccessible::queryAccessibleInterface(Form2->TrackBar1);
        QCOMPARE(width->text(QAccessible::Name), QStringLiteral("フォーム横幅"));
        QCOMPARE(width->valueInterface()->currentValue().toDouble(), 200.0);
        QCOMPARE(width->valueInterface()->minimumValue().toDouble(), 20.0);
        QCOMPARE(width->valueInterface()->maximumValue().toDouble(), 1000.0);

        // The list takes the name of the colour it sets.
        Form1->pmSizeForm->trigger();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(Form2->ColorListBox1);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("フォームの色"));
        Form2->rbtnMoj->setChecked(true);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("文字の色"));
    }

    void theTrackAndTheWheelMoveTheSliders_data()
    {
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
        Form1->pmSizeForm->trigger();
        auto *trackBar = Form2->findChild<TrackBar *>(name);
        QSlider *slider = drawnSlider(trackBar);
        QVERIFY(slider);
        const auto applied = [&] {
            return name == QLatin1String("TrackBar2") ? double(note.fontHeight)
                                                      : double(Form1->width());
        };
        const double start = trackBar->value();

        // A click on the track right of the thumb: one page.
        const QPoint right(slider->width() - 3, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, {}, right);
        QCOMPARE(trackBar->value(), start + page);
        QCOMPARE(applied(), start + page);

        // Held there, it goes on.
        QTest::mousePress(slider, Qt::LeftButton, {}, right);
        QTRY_VERIFY(trackBar->value() >= start + 3 * page);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, right);
        QCOMPARE(applied(), trackBar->value());

        // A notch of the wheel down takes whole steps off.
        const double before = trackBar->value();
        QWheelEvent wheel(QPointF(10, 5), slider->mapToGlobal(QPointF(10, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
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
        Form1->pmSizeForm->trigger();
        auto *trackBar = Form2->findChild<TrackBar *>(name);
        QSlider *slider = drawnSlider(trackBar);
        QSignalSpy changes(trackBar, &TrackBar::Change);
        const double start = trackBar->value();
        QPoint at = thumbCentre(slider);
        sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        QVERIFY(slider->isSliderDown());
        for (int i = 0; i < 10; ++i) {
            at += QPoint(7, 0);
            sendMouse(slider, QEvent::MouseMove, at, Qt::LeftButton);
        }
        sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(!slider->isSliderDown());
        QVERIFY2(trackBar->value() > start, qPrintable(QString::number(trackBar->value())));
        QVERIFY(changes.size() > 1); // every step of the drag
        if (name == QLatin1String("TrackBar1")) {
            QCOMPARE(Form1->width(), int(trackBar->value()));
            QCOMPARE(Form1->Edit1->width(), Form1->width());
            QCOMPARE(Form2->Label1->text(),
                     QStringLiteral("フォーム横幅 = ") + QString::number(Form1->width()));
        } else {
            // A drag stops on whole sizes only, and the note follows.
            QCOMPARE(trackBar->value(), std::round(trackBar->value()));
            QCOMPARE(note.fontHeight, int(trackBar->value()));
            QCOMPARE(Form2->Label2->text(),
                     QStringLiteral("フォントサイズ=") + QString::number(note.fontHeight));
        }
    }

    void theSelectionCannotBeCleared()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        Form2->rbtnMoj->setChecked(true);
        pickRow(QStringLiteral("Black"));
        pickRow(QStringLiteral("Red"));
        QCOMPARE(note.colorM, qint32(0xFFFF0000));
        ColorListBox *list = Form2->ColorListBox1;
        const QRect row = list->visualItemRect(list->currentItem());
        QVERIFY(list->viewport()->rect().contains(row.center()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
        QCOMPARE(selectedName(), QStringLiteral("Red"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(selectedName(), QStringLiteral("Red"));
        QCOMPARE(note.colorM, qint32(0xFFFF0000));
        // Another row is chosen as ever.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(selectedName(), QStringLiteral("Rosybrown"));
    }

    void escapeCloses_data()
    {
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
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->isVisible());
        auto *widget = Form2->findChild<QWidget *>(focused);
        QTest::keyClick(widget, Qt::Key_Escape);
        QVERIFY(!Form2->isVisible());
        QVERIFY(Form1->isVisible());
    }

    void theCaptionsHaveAir()
    {
        PinletWindows w;
        for (const auto &[radio, swatch] :
             {std::pair<QRadioButton *, ColorBox *>{Form2->rbtnForm, Form2->cobxForm},
              {Form2->rbtnMoj, Form2->cobxMoj}}) {
            // The whole caption is drawn, and a few pixels lie between it and the swatch.
            QVERIFY(radio->width() >= radio->sizeHint().width());
            QVERIFY2(swatch->x() - (radio->x() + radio->sizeHint().width()) >= 4,
                     qPrintable(radio->text()));
            QCOMPARE(swatch->y(), radio->y());
            QVERIFY(swatch->geometry().right() < Form2->width());
        }
    }

private:
};

QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
