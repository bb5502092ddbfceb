// SPDX-License-Identifier: MIT
#include "MonochromeEffect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

MonochromeEffect::MonochromeEffect(QObject *parent) : QGraphicsEffect(parent) {}

QRgb MonochromeEffect::grey(QRgb pixel)
{
    // Premultiplied pixels stay valid: the luma of premultiplied channels is the premultiplied
    // luma.
    const double luma = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
    const int l = std::clamp(int(std::lround(luma)), 0, 255);
    return qRgba(l, l, l, qAlpha(pixel));
}

void MonochromeEffect::draw(QPainter *painter)
{
    QPoint offset;
    // In device coordinates without padding: the pixmap covers exactly the source's device
    // rectangle, and offset says where it goes.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, NoPad);
    if (source.isNull())
        return;
    // This format holds one QRgb per pixel, so each scanline can be rewritten in place as an array
    // of them.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 1, drawImage does not shrink the image by the screen's scale.
    image.setDevicePixelRatio(1); // drawn in device pixels, under an identity transform
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = grey(line[x]);
    }
    const QTransform restore = painter->worldTransform();
    // Offset and pixels are already in device coordinates, so any world transform would move or
    // scale them twice; the old transform is put back for later painting.
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, image);
    painter->setWorldTransform(restore);
}
