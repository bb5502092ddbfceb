// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A colour swatch: a checkerboard of 5-pixel squares, white and light grey, with the colour
// drawn over it with its alpha. Colour 0 leaves the bare checkerboard.
class ColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit ColorBox(QWidget *parent = nullptr);

    quint32 color() const { return m_color; }
    void setColor(quint32 argb);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color = 0;
};
