// SPDX-License-Identifier: MIT
#include "TForm2.h"

#include "ComponentName.h"
#include "Forms.h"
#include "TForm1.h"
#include "core/Rounding.h"
#include "core/TextSize.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/ColorBox.h"
#include "ui/widgets/ColorListBox.h"
#include "ui/widgets/MonochromeEffect.h"
#include "ui/widgets/TrackBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace
{

// The radio buttons are wider than the original 81, so that "フォームの色" is not cut off in this
// toolkit's larger indicator and type, and the swatches stand a few pixels right of them.
constexpr int kSwatchX = 97;
constexpr int kCaptionAir = 6;
constexpr int kRadioWidth = kSwatchX - 8 - kCaptionAir;

void nameByCaption(QLabel *caption, QWidget *control)
{
    caption->setBuddy(control);
    control->setAccessibleName(caption->text());
}

template <typename Widget>
Widget *place(Widget *widget, const char *name, int x, int y, int w, int h)
{
    named(widget, name)->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

TForm2::TForm2() : ToolWindow("Form2", tr("Pinlet 諸設定"), QSize(217, 410))
{
    Label1 = place(new QLabel(tr("フォーム横幅"), this), "Label1", 8, 8, 120, 17);
    Label1->setWordWrap(true);
    // A press on the track moves the width by 50 px and the text size by 5, so that holding it
    // crosses either range in a few seconds.
    TrackBar1 =
        place(new TrackBar(SliderRange{20, 1000, 1}, 20, 50, this), "TrackBar1", 8, 33, 200, 19);
    Label2 = place(new QLabel(tr("フォントサイズ"), this), "Label2", 8, 60, 161, 17);
    TrackBar2 =
        place(new TrackBar(SliderRange{10, 100, 0}, 10, 5, this), "TrackBar2", 8, 85, 200, 19);
    // Named by their captions, without the value the captions show after them.
    nameByCaption(Label1, TrackBar1);
    nameByCaption(Label2, TrackBar2);

    rbtnForm =
        place(new QRadioButton(tr("フォームの色"), this), "rbtnForm", 8, 120, kRadioWidth, 19);
    rbtnMoj = place(new QRadioButton(tr("文字の色"), this), "rbtnMoj", 8, 147, kRadioWidth, 19);
    grIro = new QButtonGroup(this);
    grIro->setObjectName(QStringLiteral("grIro"));
    grIro->setExclusive(true);
    grIro->addButton(rbtnForm);
    grIro->addButton(rbtnMoj);
    rbtnForm->setChecked(true);
    // However wide this desktop's type draws the captions, they keep their air.
    const int swatchX =
        std::max(kSwatchX, 8 + std::max(rbtnForm->sizeHint().width(), rbtnMoj->sizeHint().width()) +
                               kCaptionAir);
    rbtnForm->resize(swatchX - 8 - kCaptionAir, rbtnForm->height());
    rbtnMoj->resize(swatchX - 8 - kCaptionAir, rbtnMoj->height());
    cobxForm = place(new ColorBox(this), "cobxForm", swatchX, 120, 57, 19);
    cobxMoj = place(new ColorBox(this), "cobxMoj", swatchX, 147, 57, 19);
    cbxTenmetu = place(new QCheckBox(tr("フォーム点滅"), this), "cbxTenmetu", 8, 382, 97, 19);

    connect(TrackBar1, &TrackBar::Change, this, &TForm2::TrackBar1Change);
    connect(TrackBar2, &TrackBar::Change, this, &TForm2::TrackBar2Change);
    connect(rbtnMoj, &QRadioButton::toggled, this, &TForm2::rbtnMojChange);
    connect(cbxTenmetu, &QCheckBox::toggled, this, &TForm2::cbxTenmetuChange);

    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::setVisible(bool visible)
{
    // Made before the window's first show, so that it is shown with the rest.
    if (visible && !ColorListBox1)
        makeColorList();
    ToolWindow::setVisible(visible);
}

void TForm2::makeColorList()
{
    ColorListBox1 = place(new ColorListBox(this), "ColorListBox1", 8, 174, 193, 200);
    // The list is named by the radio button that says which colour it sets.
    ColorListBox1->setAccessibleName(grIro->checkedButton()->text());
    connect(grIro, &QButtonGroup::buttonToggled, ColorListBox1,
            [this](QAbstractButton *button, bool on) {
                if (on)
                    ColorListBox1->setAccessibleName(button->text());
            });
    connect(ColorListBox1, &ColorListBox::Change, this, &TForm2::ColorListBox1Change);

    // The stored tab order.
    setTabOrder(TrackBar1, ColorListBox1);
    setTabOrder(ColorListBox1, cbxTenmetu);
    setTabOrder(cbxTenmetu, rbtnForm);
    setTabOrder(rbtnForm, rbtnMoj);
    setTabOrder(rbtnMoj, TrackBar2);
}

void TForm2::FormCreate()
{
    sizeGuard = false;
}

void TForm2::showEvent(QShowEvent *event)
{
    ToolWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm2::FormShow()
{
    TrackBar1->setValue(double(Form1->width()));
    Label1->setText(tr("フォーム横幅 = ") + QString::number(Form1->width()));
    rbtnForm->setChecked(true);
    if (const auto back = Form1->readBackColor())
        ColorListBox1->setColor(*back);
    cobxMoj->setColor(quint32(note.colorM));
    TrackBar2->setValue(double(note.fontHeight));
}

void TForm2::mojTakaHenko(int mt)
{
    mt = TextSize::clamp(mt);
    Label2->setText(tr("フォントサイズ=") + QString::number(mt));
    QFont font = Form1->Edit1->font();
    font.setPixelSize(mt);
    Form1->Edit1->setFont(font);
    const int h = TextSize::noteHeight(mt);
    Form1->Edit1->resize(Form1->Edit1->width(), h);
    Form1->resize(Form1->width(), Form1->Edit1->height());
    note.fontHeight = mt;
    Form1->noteMayHaveChanged();
    sizeGuard = true;
    TrackBar2->setValue(double(mt));
    sizeGuard = false;
}

void TForm2::TrackBar1Change()
{
    const int w = roundHalfEven(TrackBar1->value());
    Form1->resize(w, Form1->height());
    Form1->Edit1->resize(Form1->width(), Form1->Edit1->height());
    Label1->setText(tr("フォーム横幅 = ") + QString::number(Form1->width()));
}

void TForm2::TrackBar2Change()
{
    if (sizeGuard)
        return;
    mojTakaHenko(roundHalfEven(TrackBar2->value()));
}

void TForm2::ColorListBox1Change()
{
    if (rbtnForm->isChecked()) {
        note.colorF = qint32(ColorListBox1->color());
        cobxForm->setColor(quint32(note.colorF));
        Form1->applyColorF();
    } else if (rbtnMoj->isChecked()) {
        note.colorM = qint32(ColorListBox1->color());
        cobxMoj->setColor(quint32(note.colorM));
        Form1->applyColorM();
    }
}

void TForm2::rbtnMojChange()
{
    Form1->applyColorM();
}

void TForm2::cbxTenmetuChange()
{
    if (cbxTenmetu->isChecked()) {
        if (!Form1->Timer2->isActive())
            Form1->Timer2->start();
    } else {
        Form1->Timer2->stop();
        Form1->MonochromeEffect1->setEnabled(false);
    }
}
