#pragma once

#include "core/SliderRange.h"

#include <QWidget>

class QSlider;

// A horizontal slider whose value is a real number, normalised by its range's rules. Setting a
// value fires Change once, synchronously, only when the normalised value really differs from
// the one held; the initial value fires nothing. A QSlider draws it and takes the mouse.
// Keys: Left and Up take one step off, Right and Down add one, Home and End go to the ends
// (a continuous slider steps by 1).
class TrackBar : public QWidget
{
    Q_OBJECT
public:
    TrackBar(const SliderRange &range, double initial, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    const SliderRange &range() const { return m_range; }

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showValue();
    double keyStep() const { return m_range.step != 0 ? m_range.step : 1; }

    SliderRange m_range;
    double m_value;
    double m_scale; // slider positions per unit of value
    QSlider *m_slider;
};
