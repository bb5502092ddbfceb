#include "PinletFixture.h"

#include "core/NamedColors.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorBox.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/TrackBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>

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
        QCOMPARE(Form2->ColorListBox1->count(), 148);
        QCOMPARE(Form2->ColorListBox1->geometry(), QRect(8, 174, 193, 200));
        QCOMPARE(Form2->cbxTenmetu->text(), QStringLiteral("フォーム点滅"));
        QVERIFY(Form2->rbtnForm->isChecked());
        QCOMPARE(Form2->cobxForm->color(), 0u);
        QCOMPARE(Form2->cobxMoj->color(), 0u);
        QCOMPARE(Form2->ColorListBox1->selectedRow(), -1);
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

    void cyanReopensAsAqua()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        pickRow(QStringLiteral("Cyan"));
        QCOMPARE(note.colorF, qint32(0xFF00FFFF));
        QCOMPARE(Form1->readBackColor(), std::optional<quint32>(0xFF00FFFF));
        QCOMPARE(Form2->cobxForm->color(), 0xFF00FFFFu);
        reopen();
        QCOMPARE(selectedName(), QStringLiteral("Aqua"));
        QCOMPARE(note.colorF, qint32(0xFF00FFFF));
    }

    void colourNoRowHas()
    {
        PinletWindows w;
        w.writeSettings("[edit]\ncolorF=0x80FFFF00\n");
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        QCOMPARE(Form2->ColorListBox1->selectedRow(), -1);
        QCOMPARE(Form2->cobxForm->color(), 0u);
        QCOMPARE(note.colorF, qint32(0x80FFFF00));
    }

    void nullBackground()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        pickRow(QStringLiteral("Null"));
        QCOMPARE(note.colorF, 0);
        QCOMPARE(Form1->readBackColor(), std::optional<quint32>(0));
        QCOMPARE(Form2->cobxForm->color(), 0u);
        reopen();
        QCOMPARE(Form2->ColorListBox1->selectedRow(), -1);
        QCOMPARE(note.colorF, 0);
    }

    void textColour()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        Form1->pmSizeForm->trigger();
        Form2->rbtnMoj->setChecked(true);
        pickRow(QStringLiteral("Red"));
        QCOMPARE(note.colorM, qint32(0xFFFF0000));
        QCOMPARE(Form1->Edit1->textColor(), 0xFFFF0000u);
        QCOMPARE(Form2->cobxMoj->color(), 0xFFFF0000u);
        QCOMPARE(note.colorF, -256); // the background is left alone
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

private:
};

QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
