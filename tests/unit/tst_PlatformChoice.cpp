#include "platform/PlatformChoice.h"

#include <QTest>

class tst_PlatformChoice : public QObject
{
    Q_OBJECT
private slots:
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
                                                       << ":0"
                                                       << "xcb";
        QTest::newRow("only WAYLAND_DISPLAY") << ""
                                              << ""
                                              << "wayland-0"
                                              << ":0"
                                              << "xcb";
        QTest::newRow("no XWayland") << ""
                                     << "wayland"
                                     << "wayland-0"
                                     << ""
                                     << "";
        QTest::newRow("the user's choice stays") << "wayland"
                                                 << "wayland"
                                                 << "wayland-0"
                                                 << ":0"
                                                 << "wayland";
        QTest::newRow("X11 session") << ""
                                     << "x11"
                                     << ""
                                     << ":0"
                                     << "";
    }
    void choose()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, expected);
        const auto set = [](const char *name, const QString &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        };
        set("QT_QPA_PLATFORM", chosen);
        set("XDG_SESSION_TYPE", sessionType);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("DISPLAY", display);
        choosePlatformBeforeStart();
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), expected);
    }
};

QTEST_APPLESS_MAIN(tst_PlatformChoice)
#include "tst_PlatformChoice.moc"
