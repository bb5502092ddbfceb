// SPDX-License-Identifier: MIT
#include "TrackBar.h"

#include "TrackBarAccessible.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace
{
// A continuous slider is dragged in hundredths, so a drag can stop between whole values.
constexpr double kContinuousScale = 100;
} // namespace

TrackBar::TrackBar(const SliderRange &range, double initial, double pageStep, QWidget *parent)
    : QWidget(parent), m_range(range), m_value(range.normalise(initial)),
      m_scale(range.step != 0 ? 1 / range.step : kContinuousScale),
      m_slider(new QSlider(Qt::Horizontal, this))
{
    setFocusPolicy(Qt::StrongFocus);
    TrackBarAccessible::install();
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(int(std::lround(range.minimum * m_scale)),
                       int(std::lround(range.maximum * m_scale)));
    // In the drawing slider's positions, which for a continuous slider are hundredths: its own
    // steps of one position would be rounded straight back to the value held.
    m_slider->setSingleStep(int(std::lround(keyStep() * m_scale)));
    m_slider->setPageStep(int(std::lround(pageStep * m_scale)));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    showValue();
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { setValue(position / m_scale); });
}

void TrackBar::setValue(double value)
{
    if (value == m_value)
        return;
    const double normalised = m_range.normalise(value);
    if (sameSliderValue(normalised, m_value))
        return;
    m_value = normalised;
    showValue();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, m_value);
        QAccessible::updateAccessibility(&changed);
    }
    emit valueChanged();
}

void TrackBar::showValue()
{
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(m_value * m_scale)));
}

void TrackBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        setValue(m_value - keyStep());
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setValue(m_value + keyStep());
        break;
    case Qt::Key_Home:
        setValue(m_range.minimum);
        break;
    case Qt::Key_End:
        setValue(m_range.maximum);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
