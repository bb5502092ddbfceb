// SPDX-License-Identifier: MIT
#include "SettingsWindow.h"

#include "ComponentName.h"
#include "core/NoteModel.h"
#include "core/Rounding.h"
#include "core/TextSize.h"
#include "ui/widgets/ColorBox.h"
#include "ui/widgets/ColorListBox.h"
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

SettingsWindow::SettingsWindow(NoteModel &model)
    : ToolWindow("Form2", tr("Pinlet 諸設定"), QSize(217, 410)), m_model(model)
{
    widthCaption = place(new QLabel(tr("フォーム横幅"), this), "Label1", 8, 8, 120, 17);
    widthCaption->setWordWrap(true);
    // A press on the track moves the width by 50 px and the text size by 5, so that holding it
    // crosses either range in a few seconds.
    widthSlider = place(new TrackBar(NoteModel::widthRange, m_model.width(), 50, this), "TrackBar1",
                        8, 33, 200, 19);
    textSizeCaption = place(new QLabel(tr("フォントサイズ"), this), "Label2", 8, 60, 161, 17);
    textSizeSlider = place(new TrackBar(SliderRange{TextSize::minimum, TextSize::maximum, 0},
                                        TextSize::minimum, 5, this),
                           "TrackBar2", 8, 85, 200, 19);
    // Named by their captions, without the value the captions show after them.
    nameByCaption(widthCaption, widthSlider);
    nameByCaption(textSizeCaption, textSizeSlider);

    backgroundChoice =
        place(new QRadioButton(tr("フォームの色"), this), "rbtnForm", 8, 120, kRadioWidth, 19);
    textColorChoice =
        place(new QRadioButton(tr("文字の色"), this), "rbtnMoj", 8, 147, kRadioWidth, 19);
    colorChoice = new QButtonGroup(this);
    colorChoice->setObjectName(QStringLiteral("grIro"));
    colorChoice->setExclusive(true);
    colorChoice->addButton(backgroundChoice);
    colorChoice->addButton(textColorChoice);
    backgroundChoice->setChecked(true);
    // However wide this desktop's type draws the captions, they keep their air.
    const int swatchX = std::max(kSwatchX, 8 +
                                               std::max(backgroundChoice->sizeHint().width(),
                                                        textColorChoice->sizeHint().width()) +
                                               kCaptionAir);
    backgroundChoice->resize(swatchX - 8 - kCaptionAir, backgroundChoice->height());
    textColorChoice->resize(swatchX - 8 - kCaptionAir, textColorChoice->height());
    backgroundSwatch = place(new ColorBox(this), "cobxForm", swatchX, 120, 57, 19);
    textColorSwatch = place(new ColorBox(this), "cobxMoj", swatchX, 147, 57, 19);
    blinkingBox = place(new QCheckBox(tr("フォーム点滅"), this), "cbxTenmetu", 8, 382, 97, 19);

    connect(widthSlider, &TrackBar::valueChanged, this, &SettingsWindow::widthSliderChanged);
    connect(textSizeSlider, &TrackBar::valueChanged, this, &SettingsWindow::textSizeSliderChanged);
    connect(blinkingBox, &QCheckBox::toggled, &m_model, &NoteModel::setBlinking);
    connect(&m_model, &NoteModel::widthChanged, this, &SettingsWindow::showWidth);
    connect(&m_model, &NoteModel::textSizeChanged, this, &SettingsWindow::showTextSize);
    connect(&m_model, &NoteModel::blinkingChanged, blinkingBox, &QCheckBox::setChecked);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::setVisible(bool visible)
{
    // Made before the window's first show, so that it is shown with the rest.
    if (visible && !colorList)
        makeColorList();
    ToolWindow::setVisible(visible);
}

void SettingsWindow::makeColorList()
{
    colorList = place(new ColorListBox(this), "ColorListBox1", 8, 174, 193, 200);
    // The list is named by the radio button that says which colour it sets.
    colorList->setAccessibleName(colorChoice->checkedButton()->text());
    connect(colorChoice, &QButtonGroup::buttonToggled, colorList,
            [this](QAbstractButton *button, bool on) {
                if (on)
                    colorList->setAccessibleName(button->text());
            });
    connect(colorList, &ColorListBox::colorChanged, this, &SettingsWindow::colorListChanged);

    // The stored tab order.
    setTabOrder(widthSlider, colorList);
    setTabOrder(colorList, blinkingBox);
    setTabOrder(blinkingBox, backgroundChoice);
    setTabOrder(backgroundChoice, textColorChoice);
    setTabOrder(textColorChoice, textSizeSlider);
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    ToolWindow::showEvent(event);
    if (!event->spontaneous())
        showNoteValues();
}

void SettingsWindow::showNoteValues()
{
    showWidth(m_model.width());
    backgroundChoice->setChecked(true);
    colorList->setColor(quint32(m_model.backgroundColor()));
    textColorSwatch->setColor(quint32(m_model.textColor()));
    textSizeSlider->setValue(double(m_model.textSize()));
}

void SettingsWindow::showWidth(int width)
{
    widthSlider->setValue(double(width));
    widthCaption->setText(tr("フォーム横幅 = ") + QString::number(width));
}

void SettingsWindow::showTextSize(int size)
{
    textSizeCaption->setText(tr("フォントサイズ=") + QString::number(size));
    textSizeSlider->setValue(double(size));
}

void SettingsWindow::widthSliderChanged()
{
    m_model.setWidth(widthSlider->value());
}

void SettingsWindow::textSizeSliderChanged()
{
    // A drag stops between whole sizes: the model takes the nearest, and the slider snaps to the
    // model's size even where that did not change.
    m_model.setTextSize(roundHalfEven(textSizeSlider->value()));
    showTextSize(m_model.textSize());
}

void SettingsWindow::colorListChanged()
{
    const auto color = qint32(colorList->color());
    if (backgroundChoice->isChecked()) {
        m_model.setBackgroundColor(color);
        backgroundSwatch->setColor(quint32(color));
    } else if (textColorChoice->isChecked()) {
        m_model.setTextColor(color);
        textColorSwatch->setColor(quint32(color));
    }
}
