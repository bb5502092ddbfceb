// SPDX-License-Identifier: MIT
#include "ProgramIcon.h"

#include "PngPicture.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <array>

namespace
{

constexpr std::array<int, 7> drawnSizes{16, 24, 32, 48, 64, 128, 256};

// Each size is read when a window asks for it and not kept: on X11 every window's icon hands all
// of them to the X server, and QIcon's own engine would hold them for the rest of the run (the
// largest alone is 256 KiB) after reading each file with every image plugin asked first.
class ProgramIconEngine : public QIconEngine
{
public:
    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : drawnSizes)
            sizes << QSize(side, side);
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), drawnSizes.back()});
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize wanted = actualSize(size, mode, state);
        if (wanted.isEmpty())
            return {};
        // The smallest drawing at least as large as asked, so that a size between two is made
        // smaller, never blown up.
        const int *side = std::lower_bound(drawnSizes.begin(), drawnSizes.end(), wanted.width());
        const QPixmap drawn =
            pngPicture(QStringLiteral(":/pinlet/icons/hicolor/%1x%1/apps/pinlet.png").arg(*side));
        if (drawn.size() == wanted)
            return drawn;
        return drawn.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        QRect place(QPoint(), picture.size());
        place.moveCenter(rect.center());
        painter->drawPixmap(place, picture);
    }
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}
