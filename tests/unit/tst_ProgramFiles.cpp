// SPDX-License-Identifier: MIT
// The pictures, the Windows program-file resources and the manual page, as the build uses them.
#include "core/CommandLine.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace
{

QString resource(const char *name)
{
    return QStringLiteral(PINLET_RESOURCES_DIR "/") + QLatin1String(name);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The whole numbers that PATTERN's first group finds in TEXT, in order.
QList<int> numbers(const QString &text, const char *pattern)
{
    QList<int> found;
    QRegularExpression re(QLatin1String(pattern), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        found << m.captured(1).toInt();
    return found;
}

// The part of TEXT from the line FROM to the next line starting with UNTIL (or the end).
QString part(const QString &text, const QString &from, const QString &until)
{
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u'\n' + until, start + from.size());
    return text.mid(start, end < 0 ? -1 : end - start);
}

bool isYellow(QColor c)
{
    return c.alpha() == 255 && c.red() > 230 && c.green() > 120 && c.blue() < 120;
}

} // namespace

class tst_ProgramFiles : public QObject
{
    Q_OBJECT
private slots:
    void aboutPicture()
    {
        const QImage image(resource("about-picture.png"));
        QCOMPARE(image.size(), QSize(48, 48));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);   // transparent ground
        QCOMPARE(qAlpha(image.pixel(1, 20)), 0);  // left of the strip
        QCOMPARE(qAlpha(image.pixel(20, 16)), 0); // above it
        QCOMPARE(qAlpha(image.pixel(20, 31)), 0); // below it
        const QColor pale(image.pixel(20, 24));   // inside the strip
        QVERIFY2(pale.red() > 240 && pale.green() > 240 && pale.blue() > 120 && pale.blue() < 230,
                 qPrintable(pale.name()));
        // The last five columns: saturated yellow at the top, towards orange at the bottom.
        const QColor top(image.pixel(42, 17));
        const QColor bottom(image.pixel(42, 30));
        QVERIFY2(isYellow(top) && top.blue() < 40, qPrintable(top.name()));
        QVERIFY2(isYellow(bottom) && bottom.green() < top.green(), qPrintable(bottom.name()));
        QCOMPARE(qAlpha(image.pixel(45, 24)), 0);
    }

    // Each size of the icon, as the desktop's icon theme and the window take it.
    void windowIcon_data()
    {
        QTest::addColumn<int>("side");
        for (int side : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side) << side;
    }
    void windowIcon()
    {
        QFETCH(int, side);
        const QString path = resource("icons/hicolor/%1x%1/apps/pinlet.png").arg(side);
        const QImage image(path);
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(side / 2, side / 8)), 0); // above the strip
        // The strip: pale at the left, deepening to yellow at its right end.
        const QColor left(image.pixel(side * 10 / 48, side / 2));
        const QColor right(image.pixel(side * 43 / 48, side / 2));
        QVERIFY2(left.red() > 240 && left.green() > 230 && left.blue() < 200 && left.alpha() == 255,
                 qPrintable(left.name(QColor::HexArgb)));
        QVERIFY2(isYellow(right), qPrintable(right.name(QColor::HexArgb)));
        QVERIFY2(right.green() < left.green() && right.blue() < left.blue(),
                 qPrintable(left.name() + " " + right.name()));

        // The Windows icon holds this same PNG, in a directory entry that gives its size (0 for
        // 256, which a byte cannot hold).
        const QByteArray ico = read(resource("pinlet.ico"));
        QVERIFY(ico.startsWith(QByteArray("\0\0\1\0", 4)));
        const int count = quint8(ico[4]) | quint8(ico[5]) << 8;
        const QByteArray png = read(path);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            const QByteArray entry = ico.mid(6 + 16 * i, 16);
            QCOMPARE(entry.size(), 16);
            const auto number = [&entry](int at) {
                return quint32(quint8(entry[at])) | quint32(quint8(entry[at + 1])) << 8 |
                       quint32(quint8(entry[at + 2])) << 16 | quint32(quint8(entry[at + 3])) << 24;
            };
            if (quint8(entry[0]) != (side % 256) || quint8(entry[1]) != (side % 256))
                continue;
            found = true;
            QCOMPARE(ico.mid(qsizetype(number(12)), qsizetype(number(8))), png);
        }
        QVERIFY2(found, "no entry of this size in pinlet.ico");
    }

    // The drawing the PNGs are made from, where the icon theme looks for a scalable icon.
    void scalableIcon()
    {
        const QByteArray svg = read(resource("icons/hicolor/scalable/apps/pinlet.svg"));
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains("viewBox=\"0 0 48 48\""));
    }

    void versionInformation_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::newRow("icon") << "MAINICON ICON";
        QTest::newRow("file version") << "FILEVERSION 1,0,0,0";
        QTest::newRow("product version") << "PRODUCTVERSION 1,0,0,0";
        QTest::newRow("FileVersion") << "VALUE \"FileVersion\", \"1.0.0.0\"";
        QTest::newRow("ProductVersion") << "VALUE \"ProductVersion\", \"1.0.0.0\"";
        QTest::newRow("FileDescription") << "VALUE \"FileDescription\", \"Pinlet\"";
        QTest::newRow("ProductName") << "VALUE \"ProductName\", \"Pinlet\"";
        QTest::newRow("ProgramID") << "VALUE \"ProgramID\", \"io.github.pinlet.Pinlet\"";
        QTest::newRow("English (United States), 1252") << "VALUE \"Translation\", 0x0409, 1252";
        QTest::newRow("string table") << "BLOCK \"040904E4\"";
        QTest::newRow("application") << "FILETYPE VFT_APP";
        QTest::newRow("manifest") << "1 24 \"Pinlet.manifest\"";
    }
    void versionInformation()
    {
        QFETCH(QString, expected);
        QVERIFY(QString::fromUtf8(read(resource("windows/Pinlet.rc"))).contains(expected));
    }

    void manifest_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::newRow("per-monitor v2") << "<dpiAwareness "
                                           "xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                                           "WindowsSettings\">PerMonitorV2</dpiAwareness>";
        QTest::newRow("per-monitor") << ">true/pm</dpiAware>";
        QTest::newRow("as invoker") << "level=\"asInvoker\" uiAccess=\"false\"";
        QTest::newRow("common controls 6")
            << "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"";
        QTest::newRow("Vista") << "{e2011457-1546-43c5-a5fe-008deee3d3f0}";
        QTest::newRow("7") << "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}";
        QTest::newRow("8") << "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}";
        QTest::newRow("8.1") << "{1f676c76-80e1-4239-95bb-83d0f6d0da78}";
        QTest::newRow("10") << "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";
    }
    // The manual page and the user guide say what --help says: the same options and the same
    // exit codes.
    void manualPageAgreesWithHelp()
    {
        const QString page = QString::fromUtf8(read(resource("Pinlet.1")));
        const QString help = commandLineHelp();
        const QList<int> helpCodes = numbers(part(help, "Exit codes:", "\n"), R"(^  (\d+)  )");
        QVERIFY(!helpCodes.isEmpty());
        QCOMPARE(numbers(part(page, ".SH EXIT STATUS", ".SH"), R"(^\.TP\n\.B (\d+)$)"), helpCodes);
        // The user guide's table of every exit code (docs/user-guide.md), one row a code.
        const QString guide = QString::fromUtf8(read(resource("../docs/user-guide.md")));
        QCOMPARE(numbers(part(guide, "| exit code | meaning |", "\n"), R"(^\| (\d+) \|)"),
                 helpCodes);
        const QString usage = help.section(u'\n', 0, 0);
        QRegularExpression option(QStringLiteral("--([a-z]+)"));
        for (const QRegularExpressionMatch &m : option.globalMatch(usage)) {
            const QString word = m.captured(1);
            QVERIFY2(page.contains(QStringLiteral(".B \\-\\-") + word) ||
                         page.contains(QStringLiteral(".BR \\-\\-") + word),
                     qPrintable(word));
        }
    }

    void manifest()
    {
        QFETCH(QString, expected);
        QVERIFY(QString::fromUtf8(read(resource("windows/Pinlet.manifest"))).contains(expected));
    }
};

QTEST_APPLESS_MAIN(tst_ProgramFiles)
#include "tst_ProgramFiles.moc"
