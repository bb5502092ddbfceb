// SPDX-License-Identifier: MIT
#pragma once

#include "core/SliderRange.h"

#include <QWidget>

class QSlider;

// A horizontal slider whose value is a real number, normalised by its range's rules. Setting a
// value fires valueChanged once, synchronously, only when the normalised value really differs from
// the one held; the initial value fires nothing. A QSlider draws it and takes the mouse.
// Keys: Left and Up take one step off, Right and Down add one, Home and End go to the ends
// (a continuous slider steps by 1). A press on the track moves it by a page step, repeated while
// held; a notch of the wheel by the desktop's scroll lines of steps (a page with Ctrl or Shift).
//
// Assistive tools see one slider with the value, range and step of the user's units (not the
// drawing slider's positions inside it).
class TrackBar : public QWidget
{
    Q_OBJECT
public:
    TrackBar(const SliderRange &range, double initial, double pageStep, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    const SliderRange &range() const { return m_range; }
    double keyStep() const { return m_range.step != 0 ? m_range.step : 1; }

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showValue();

    SliderRange m_range;
    double m_value;
    double m_scale; // slider positions per unit of value
    QSlider *m_slider;
};
