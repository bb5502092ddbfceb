// SPDX-License-Identifier: MIT
// The window icon: every size drawn, each the drawing of that size, and sizes in between made
// from the next larger drawing.
#include "ui/ProgramIcon.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

namespace
{

QImage drawn(int side)
{
    return QImage(QStringLiteral(":/pinlet/icons/hicolor/%1x%1/apps/pinlet.png").arg(side))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_ProgramIcon : public QObject
{
    Q_OBJECT
private slots:
    void everySizeDrawn()
    {
        const QIcon icon = programIcon();
        QList<QSize> expected;
        for (int side : {16, 24, 32, 48, 64, 128, 256})
            expected << QSize(side, side);
        QCOMPARE(icon.availableSizes(), expected);
        for (const QSize &size : expected) {
            const QImage image =
                icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), size);
            QVERIFY2(image == drawn(size.width()), qPrintable(QString::number(size.width())));
        }
    }

    void sizesInBetween_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("given");
        QTest::newRow("between 16 and 24") << QSize(20, 20) << QSize(20, 20);
        QTest::newRow("smaller than all") << QSize(8, 8) << QSize(8, 8);
        QTest::newRow("larger than all") << QSize(512, 512) << QSize(256, 256);
        QTest::newRow("not square") << QSize(40, 30) << QSize(30, 30);
    }
    void sizesInBetween()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, given);
        const QPixmap pixmap = programIcon().pixmap(asked, 1.0);
        QCOMPARE(pixmap.size(), given);
        // Still the strip: its middle row is opaque somewhere, its top-left corner clear.
        const QImage image = pixmap.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(given.width() / 2, given.height() / 2)) > 200);
    }
};

QTEST_MAIN(tst_ProgramIcon)
#include "tst_ProgramIcon.moc"
