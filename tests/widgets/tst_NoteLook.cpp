// SPDX-License-Identifier: MIT
#include "PinletFixture.h"
#include "UnderWine.h"

#include "noteedit/NoteEdit.h"
#include "ui/widgets/MonochromeEffect.h"

// Reads back pixels of the shown note window to check how the background colour, the grey effect
// and the text colour are drawn.
class tst_NoteLook : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test function, so every one starts from a freshly opened note.
        openNote();
        noteWindow()->noteEdit->clear(); // only the background where the pixels are read
    }

    void background_data()
    {
        // colorF is ARGB written as unsigned. Half-transparent red 0x80FF0000 is expected as (255,
        // 127, 127): red at alpha 128 laid over the white edit box that the null row shows.
        QTest::addColumn<quint32>("colorF");
        QTest::addColumn<bool>("monochrome");
        QTest::addColumn<QColor>("middle");
        QTest::newRow("default yellow") << 0xFFFFFF00u << false << QColor(255, 255, 0);
        QTest::newRow("grey yellow") << 0xFFFFFF00u << true << QColor(0xED, 0xED, 0xED);
        QTest::newRow("null shows the white edit box") << 0u << false << QColor(255, 255, 255);
        QTest::newRow("half-transparent red") << 0x80FF0000u << false << QColor(255, 127, 127);
        QTest::newRow("grey red") << 0xFFFF0000u << true << QColor(54, 54, 54);
    }
    void background()
    {
        QFETCH(quint32, colorF);
        QFETCH(bool, monochrome);
        QFETCH(QColor, middle);
        // The model takes a signed value, so 0xFFFFFF00 goes in as -256.
        model().setBackgroundColor(qint32(colorF));
        noteWindow()->greyEffect->setEnabled(monochrome);
        const QColor seen(pixelOf(noteWindow(), QPoint(100, 10)));
        // Each channel may be off by one to allow for rounding in blending and greying; a failure
        // prints the colour read.
        QVERIFY2(qAbs(seen.red() - middle.red()) <= 1 && qAbs(seen.green() - middle.green()) <= 1 &&
                     qAbs(seen.blue() - middle.blue()) <= 1,
                 qPrintable(seen.name()));
    }

    void nullShowsTheEditBoxFrame()
    {
        model().setBackgroundColor(0);
        const QImage image = noteWindow()->grab().toImage();
        // The last row is the edit box's frame, which must be dark enough to tell apart from the
        // white inside.
        const QColor bottom(image.pixel(100, image.height() - 1));
        QVERIFY2(bottom.red() < 0xC0, qPrintable(bottom.name())); // a grey or blue bottom line
        QCOMPARE(QColor(image.pixel(100, 10)), QColor(Qt::white));
    }

    void textIsDrawnInTheTextColour()
    {
        if (underWine())
            QSKIP("Under wine the squares (U+25A0) are not drawn in the text colour the test looks "
                  "for: wine's fonts; not seen on Windows itself yet");
        noteWindow()->noteEdit->setText(QStringLiteral("■■■■■■■■"));
        // 0xFF0000FF is opaque blue. The squares fill enough of row 10 that many pixels there take
        // that colour.
        model().setTextColor(qint32(0xFF0000FF));
        QImage image = noteWindow()->grab().toImage();
        int blue = 0;
        // Counts pixels in the first 60 columns of row 10 that are clearly blue and hardly red.
        // Needing more than 10 rules out a few stray edge pixels.
        for (int x = 0; x < 60; ++x)
            blue +=
                QColor(image.pixel(x, 10)).blue() > 200 && QColor(image.pixel(x, 10)).red() < 60;
        QVERIFY(blue > 10);
        // A text colour with alpha 0 draws nothing.
        model().setTextColor(0);
        image = noteWindow()->grab().toImage();
        // From column 3 on, row 10 must be plain yellow background, so the alpha-0 colour left no
        // trace of the squares.
        for (int x = 3; x < 60; ++x)
            QCOMPARE(QColor(image.pixel(x, 10)), QColor(Qt::yellow));
    }

    void monochromeKeepsAlpha()
    {
        // Opaque yellow greys to 237 on every channel and black stays black. An alpha of 77 passes
        // through unchanged.
        QCOMPARE(MonochromeEffect::grey(qRgba(255, 255, 0, 255)), qRgba(237, 237, 237, 255));
        QCOMPARE(MonochromeEffect::grey(qRgba(0, 0, 0, 255)), qRgba(0, 0, 0, 255));
        QCOMPARE(qAlpha(MonochromeEffect::grey(qRgba(10, 20, 30, 77))), 77);
    }
};

QTEST_MAIN(tst_NoteLook)
#include "tst_NoteLook.moc"
