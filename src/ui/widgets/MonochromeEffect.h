// SPDX-License-Identifier: MIT
#pragma once

#include <QGraphicsEffect>

// Draws its widget in grey: red, green and blue of every pixel become its luma
// 0.2126 R + 0.7152 G + 0.0722 B (ITU-R BT.709); alpha is kept. Disabled, it draws nothing
// differently.
class MonochromeEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit MonochromeEffect(QObject *parent = nullptr);

    static QRgb grey(QRgb pixel);

protected:
    void draw(QPainter *painter) override;
};
