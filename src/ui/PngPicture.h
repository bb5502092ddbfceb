// SPDX-License-Identifier: MIT
#pragma once

#include "ResourceLog.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

// A PNG picture of the program's own resources. Read by Qt's built-in PNG reader alone: a reader
// left to find the format asks every image plugin whether it reads the file, and each plugin it
// loads (GIF, ICO, JPEG with libjpeg) stays mapped for the rest of the run.
inline QPixmap pngPicture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcResources) << "cannot read" << path << ":" << reader.errorString();
    return QPixmap::fromImage(image);
}
