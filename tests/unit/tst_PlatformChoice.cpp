// SPDX-License-Identifier: MIT
#include "platform/PlatformChoice.h"

#include <QTest>

namespace
{

// An empty value unsets the variable rather than setting it empty, so a row uses "" to mean
// absent.
void setOrUnset(const char *name, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

#ifdef Q_OS_WIN
// Windows keeps Qt's default, whatever a Linux session's variables say (wine passes them on).
const QString kOurChoice;
#else
// Off Windows, every row that leaves QT_QPA_PLATFORM unset expects this same list, whatever
// session kind it describes.
const QString kOurChoice = QStringLiteral("xcb;wayland");
#endif

} // namespace

class tst_PlatformChoice : public QObject
{
    Q_OBJECT
private slots:
    // When QT_QPA_PLATFORM starts unset, choosePlatformBeforeStart must store kOurChoice. A value
    // the user already set must stay as it is, even when it disagrees with the session.
    void choose_data()
    {
        QTest::addColumn<QString>("chosen"); // QT_QPA_PLATFORM before
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Wayland session with XWayland") << ""
                                                       << "wayland"
                                                       << "wayland-0"
                                                       << ":0" << kOurChoice;
        QTest::newRow("only WAYLAND_DISPLAY") << ""
                                              << ""
                                              << "wayland-0"
                                              << ":0" << kOurChoice;
        QTest::newRow("no XWayland") << ""
                                     << "wayland"
                                     << "wayland-0"
                                     << "" << kOurChoice;
        QTest::newRow("X11 session") << ""
                                     << "x11"
                                     << ""
                                     << ":0" << kOurChoice;
        // A preset value is kept even where the session variables point elsewhere, as the "xcb"
        // row with no DISPLAY shows.
        QTest::newRow("the user's choice stays") << "wayland"
                                                 << "wayland"
                                                 << "wayland-0"
                                                 << ":0"
                                                 << "wayland";
        QTest::newRow("the user's X11 stays") << "xcb"
                                              << "wayland"
                                              << "wayland-0"
                                              << ""
                                              << "xcb";
    }
    // All four variables are set or unset before each call, so a row does not depend on the test
    // process's environment or on an earlier row.
    void choose()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, expected);
        setOrUnset("QT_QPA_PLATFORM", chosen);
        setOrUnset("XDG_SESSION_TYPE", sessionType);
        setOrUnset("WAYLAND_DISPLAY", waylandDisplay);
        setOrUnset("DISPLAY", display);
        choosePlatformBeforeStart();
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), expected);
    }

    // Either sign alone is enough: XDG_SESSION_TYPE "wayland" or a non-empty WAYLAND_DISPLAY makes
    // inWaylandSession true. With both absent or x11, it is false.
    void waylandSession_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("expected");

        QTest::newRow("Wayland session") << "wayland"
                                         << "wayland-0" << true;
        QTest::newRow("only WAYLAND_DISPLAY") << ""
                                              << "wayland-0" << true;
        QTest::newRow("only the session type") << "wayland"
                                               << "" << true;
        QTest::newRow("X11 session") << "x11"
                                     << "" << false;
        QTest::newRow("nothing said") << ""
                                      << "" << false;
    }
    void waylandSession()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, expected);
        setOrUnset("XDG_SESSION_TYPE", sessionType);
        setOrUnset("WAYLAND_DISPLAY", waylandDisplay);
        QCOMPARE(inWaylandSession(), expected);
    }
};

QTEST_APPLESS_MAIN(tst_PlatformChoice)
#include "tst_PlatformChoice.moc"
