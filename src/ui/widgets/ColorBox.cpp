// SPDX-License-Identifier: MIT
#include "ColorBox.h"

#include <QPainter>

namespace
{
// Each square is 5 pixels wide; the last row and column may be cut short by the widget's edge,
// where the painter clips them.
constexpr int kSquare = 5;
const QColor kLightSquare(0xFF, 0xFF, 0xFF);
const QColor kDarkSquare = QColor::fromRgba(0xFFD3D3D3);
} // namespace

ColorBox::ColorBox(QWidget *parent) : QWidget(parent) {}

void ColorBox::setColor(quint32 argb)
{
    if (argb == m_color)
        return;
    m_color = argb;
    update();
}

void ColorBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int y = 0; y < height(); y += kSquare) {
        for (int x = 0; x < width(); x += kSquare) {
            // A square is dark when its column plus row index is odd: the square at x=5, y=0 gives
            // 1+0=1, dark; at x=5, y=5 gives 1+1=2, light.
            const bool dark = ((x / kSquare) + (y / kSquare)) % 2 == 1;
            p.fillRect(QRect(x, y, kSquare, kSquare), dark ? kDarkSquare : kLightSquare);
        }
    }
    // Drawn with the colour's own alpha over the squares, so 0, fully transparent, leaves them
    // bare.
    p.fillRect(rect(), QColor::fromRgba(m_color));
}
