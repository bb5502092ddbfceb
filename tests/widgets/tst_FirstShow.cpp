// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "core/HintText.h"
#include "core/IniDocument.h"
#include "noteedit/NoteEdit.h"
#include "ui/widgets/TrackBar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

namespace
{
QPoint storedPlace(const PinletWindows &w)
{
    const IniDocument stored = IniDocument::fromBytes(w.settings());
    return QPoint(stored.value("form", "left").value_or(QString()).toInt(),
                  stored.value("form", "top").value_or(QString()).toInt());
}
} // namespace

class tst_FirstShow : public QObject
{
    Q_OBJECT
private slots:
    void createdState()
    {
        PinletWindows w;
        // Before the first show the keys are set and polling already runs.
        QCOMPARE(w.model().hotKeyDigit(), QStringLiteral("1"));
        QCOMPARE(w.hotKeys()->toggleKey(), quint16(0x31));
        QCOMPARE(HotKeyWatcher::closeKey, quint16(0x58));
        QVERIFY(w.noteWindow()->firstShowPending());
        QVERIFY(w.hotKeys()->pollTimer()->isActive());
        QVERIFY(!w.settingsWindow()->isVisible());
        QVERIFY(!w.aboutWindow()); // made when it is first opened
        QVERIFY(w.noteWindow()->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.noteWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w.noteWindow()->noteEdit->font().family(), QStringLiteral("BIZ UDPGothic"));
        QVERIFY(!w.noteWindow()->readBackColor()); // no look before the edit is first drawn
    }

    void withoutSettingsFile()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        QCOMPARE(w.boxes.texts, QStringList{QStringLiteral("Pinlet フォームに色を適用します")});
        QCOMPARE(w.noteWindow()->geometry(), QRect(100, 100, 200, 20));
        QCOMPARE(w.noteWindow()->noteEdit->geometry(), QRect(0, 0, 200, 20));
        QCOMPARE(w.noteWindow()->noteEdit->text(), QStringLiteral("文字テスト"));
        QCOMPARE(w.noteWindow()->noteEdit->font().pixelSize(), 15);
        QCOMPARE(w.model().backgroundColor(), -256);
        QCOMPARE(w.model().textColor(), -16777216);
        QCOMPARE(w.model().textSize(), 15);
        QCOMPARE(w.noteWindow()->readBackColor(), std::optional<quint32>(0xFFFFFF00));
        QCOMPARE(w.noteWindow()->noteEdit->textColor(), 0xFF000000u);
        QCOMPARE(w.settingsWindow()->widthSlider->value(), 200.0);
        QCOMPARE(w.settingsWindow()->textSizeSlider->value(), 15.0);
        QCOMPARE(w.settingsWindow()->textSizeCaption->text(), QStringLiteral("フォントサイズ=15"));
        QCOMPARE(w.noteWindow()->noteEdit->toolTip(), noteHint(QStringLiteral("1")));
        QCOMPARE(w.noteWindow()->hotKeyDigitMenu->actions().size(), 5);
    }

    void duringTheInformationBox()
    {
        PinletWindows w;
        w.writeSettings("[form]\ntop=40\nleft=30\nwidth=300\n"
                        "[edit]\ntext=stored\ncolorF=-65536\ncolorM=-16776961\nheight=30\n");
        QRect geometry;
        QRgb middle = 0;
        std::optional<quint32> background;
        w.boxes.whileOpen = [&](QMessageBox *) {
            geometry = w.noteWindow()->geometry();
            middle = pixelOf(w.noteWindow(), QPoint(150, 6)); // builds the look by drawing it
            background = w.noteWindow()->readBackColor();
            // The keys and the hint are in place already.
            QCOMPARE(w.noteWindow()->hotKeyDigitMenu->actions().size(), 5);
        };
        QVERIFY(w.showFirstTime());
        // Placed, sized and written already, 13 high, still yellow.
        QCOMPARE(geometry, QRect(30, 40, 300, 13));
        QCOMPARE(background, std::optional<quint32>(0xFFFFFF00));
        QCOMPARE(QColor(middle), QColor(Qt::yellow));
        // After OK: the stored colours, then the stored text size.
        QCOMPARE(w.noteWindow()->readBackColor(), std::optional<quint32>(0xFFFF0000));
        QCOMPARE(w.noteWindow()->noteEdit->textColor(), 0xFF0000FFu);
        QCOMPARE(w.noteWindow()->geometry(), QRect(30, 40, 300, 39));
        QCOMPARE(w.noteWindow()->noteEdit->text(), QStringLiteral("stored"));
    }

    void showingAgainRepeatsNothing()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        w.writeSettings("[edit]\ntext=changed behind its back\n");
        w.noteWindow()->hide();
        w.noteWindow()->show();
        QTest::qWait(50);
        QCOMPARE(w.boxes.texts.size(), 1);
        QCOMPARE(w.noteWindow()->hotKeyDigitMenu->actions().size(), 5);
        QCOMPARE(w.noteWindow()->noteEdit->text(), QStringLiteral("文字テスト"));
    }

    void textSizeIsClampedAndWrittenBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("written");
        QTest::newRow("5") << "5" << 10 << 13 << "10";
        QTest::newRow("500") << "500" << 100 << 130 << "100";
        QTest::newRow("95") << "95" << 95 << 123 << "95";
        // Not a number: the note shows the default, and the file keeps what the user wrote, as
        // the note did not change it.
        QTest::newRow("not a number") << "big" << 15 << 20 << "big";
    }
    void textSizeIsClampedAndWrittenBack()
    {
        QFETCH(QString, stored);
        QFETCH(int, size);
        QFETCH(int, height);
        QFETCH(QString, written);
        PinletWindows w;
        w.writeSettings("[edit]\nheight=" + stored.toUtf8() + "\n");
        QVERIFY(w.showFirstTime());
        QCOMPARE(w.model().textSize(), size);
        QCOMPARE(w.noteWindow()->height(), height);
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(IniDocument::fromBytes(w.settings()).value("edit", "height"),
                 std::optional<QString>(written));
    }

    void storedPlaceOffTheDesktopIsPulledBack_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int right = area.x() + area.width();
        const int bottom = area.y() + area.height();
        const QPoint rescued = area.topLeft() + QPoint(50, 50);
        // The note is 200 x 13 when its place is checked.
        QTest::newRow("inside") << QPoint(120, 90) << QPoint(120, 90);
        QTest::newRow("past the right edge") << QPoint(right - 150, 90) << QPoint(50, 90);
        QTest::newRow("right edge on the screen's")
            << QPoint(right - 200, 90) << QPoint(right - 200, 90);
        QTest::newRow("below the bottom") << QPoint(120, bottom - 5) << QPoint(120, 50);
        // Where no display shows it: to 50, 50 of the first display.
        QTest::newRow("far off to the left") << QPoint(-3000, 90) << rescued;
        QTest::newRow("above") << QPoint(120, -50) << rescued;
        QTest::newRow("20 x 10 still seen at the top left") << QPoint(-180, -3) << QPoint(-180, -3);
        QTest::newRow("only 19 wide seen") << QPoint(-181, 90) << rescued;
    }
    void storedPlaceOffTheDesktopIsPulledBack()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        PinletWindows w;
        w.writeSettings(
            QStringLiteral("[form]\nleft=%1\ntop=%2\n").arg(stored.x()).arg(stored.y()).toUtf8());
        QVERIFY(w.showFirstTime());
        QCOMPARE(w.noteWindow()->pos(), expected);
    }

    // A place that no display shows is the user's on another layout (a display of the desk, another
    // scale): the file keeps it until the user moves the note. A place a display shows in part
    // gives way to the check's, as it always did.
    void placeNoDisplayShowsIsKeptInTheFile_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("shown");
        QTest::addColumn<QPoint>("written");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint rescued = area.topLeft() + QPoint(50, 50);
        const int right = area.x() + area.width();
        QTest::newRow("far off to the left") << QPoint(-3000, 90) << rescued << QPoint(-3000, 90);
        QTest::newRow("off to the right")
            << QPoint(right + 600, 90) << QPoint(50, 90) << QPoint(right + 600, 90);
        QTest::newRow("partly past the right edge")
            << QPoint(right - 150, 90) << QPoint(50, 90) << QPoint(50, 90);
    }
    void placeNoDisplayShowsIsKeptInTheFile()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, shown);
        QFETCH(QPoint, written);
        PinletWindows w;
        w.writeSettings(
            QStringLiteral("[form]\nleft=%1\ntop=%2\n").arg(stored.x()).arg(stored.y()).toUtf8());
        QVERIFY(w.showFirstTime());
        QCOMPARE(w.noteWindow()->pos(), shown);
        w.noteWindow()->noteEdit->setText(QStringLiteral("typed"));
        w.noteWindow()->saveIfChanged();
        QCOMPARE(storedPlace(w), written);
        QCOMPARE(w.noteWindow()->pos(), shown);
        // The user's own move is the new place.
        w.noteWindow()->move(shown + QPoint(20, 10));
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(storedPlace(w), shown + QPoint(20, 10));
    }

    // The display the note stood on goes while the note runs (here its place is left of the
    // only display): the note comes back by the start's rule, and its place stays the user's.
    void noteComesBackWhenItsDisplayGoes()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        QScreen *screen = QGuiApplication::primaryScreen();
        const QPoint rescued = screen->availableGeometry().topLeft() + QPoint(50, 50);
        w.noteWindow()->move(-3000, 90);
        emit screen->availableGeometryChanged(screen->availableGeometry());
        QTRY_COMPARE(w.noteWindow()->pos(), rescued);
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(storedPlace(w), QPoint(-3000, 90));
    }

    // --show and the show/hide key bring a note that no display shows into view.
    void showingBringsTheNoteIntoView_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("hiddenFirst");
        QTest::newRow("--show, shown") << int(NoteCommand::Show) << false;
        QTest::newRow("--show, hidden") << int(NoteCommand::Show) << true;
        QTest::newRow("the show/hide key, hidden") << int(NoteCommand::Toggle) << true;
    }
    void showingBringsTheNoteIntoView()
    {
        QFETCH(int, command);
        QFETCH(bool, hiddenFirst);
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        if (hiddenFirst)
            w.noteWindow()->hide();
        w.noteWindow()->move(-3000, 90);
        w.noteWindow()->obey(NoteCommand(command));
        QVERIFY(w.noteWindow()->isVisible());
        QCOMPARE(w.noteWindow()->pos(),
                 QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(50, 50));
    }

    void closeWritesTheFileAndKeepsTheRest()
    {
        PinletWindows w;
        w.writeSettings("; mine\n[form]\nleft=20\n[other]\nkeep=yes\n");
        QVERIFY(w.showFirstTime());
        w.noteWindow()->move(70, 80);
        w.noteWindow()->noteEdit->setText(QStringLiteral("  typed \"here\"  "));
        QSignalSpy closed(w.noteWindow(), &NoteWindow::noteClosed);
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(closed.size(), 1);
        // Only what the note changed is written; what the file leaves out keeps its default.
        QCOMPARE(QString::fromUtf8(w.settings()), QStringLiteral("; mine\n"
                                                                 "[form]\n"
                                                                 "left=70\n"
                                                                 "top=80\n"
                                                                 "[other]\n"
                                                                 "keep=yes\n"
                                                                 "[edit]\n"
                                                                 "text=\"  typed \"here\"  \"\n"));
    }

    void aSecondCloseDuringTheErrorBoxKeepsTheNote()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("Pinlet.ini")));
        w.noteWindow()->move(60, 70); // something to write
        QSignalSpy closed(w.noteWindow(), &NoteWindow::noteClosed);
        // The window manager's close, as its close button sends it; then SIGTERM or Ctrl+Alt+X
        // while that close waits in its error box.
        w.boxes.whileOpen = [&w](QMessageBox *) { w.noteWindow()->close(); };
        QCloseEvent windowManagerClose;
        QCoreApplication::sendEvent(w.noteWindow()->windowHandle(), &windowManagerClose);
        QVERIFY(!windowManagerClose.isAccepted());
        QCOMPARE(w.boxes.texts.size(), 2); // the information box and one error box
        QCOMPARE(closed.size(), 0);
        QVERIFY(w.noteWindow()->isVisible());
        QVERIFY(w.noteWindow()->windowHandle() && w.noteWindow()->windowHandle()->handle());
        // The note still closes once the file can be written.
        w.boxes.whileOpen = nullptr;
        QVERIFY(QDir(w.folder()).rmdir(QStringLiteral("Pinlet.ini")));
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(closed.size(), 1);
    }

    void unreadableFileIsNeverWrittenOver()
    {
        PinletWindows w;
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("Pinlet.ini")));
        QVERIFY(w.showFirstTime());
        const QString path = QDir::toNativeSeparators(w.settingsPath());
        QCOMPARE(w.boxes.texts, (QStringList{path + QStringLiteral(" を読み込めません."),
                                             QStringLiteral("Pinlet フォームに色を適用します")}));
        QCOMPARE(w.noteWindow()->noteEdit->text(), QStringLiteral("文字テスト"));
        // Nothing typed: nothing to write, and the close ends the note without a box.
        w.noteWindow()->noteEdit->setText(QStringLiteral("typed"));
        QVERIFY(!w.noteWindow()->close());
        QVERIFY(w.boxes.texts.last().startsWith(path + QStringLiteral(" に書き込めません\n")));
        QVERIFY(QFileInfo(w.settingsPath()).isDir());
        w.noteWindow()->noteEdit->setText(QStringLiteral("文字テスト"));
        QVERIFY(w.noteWindow()->close());
        QVERIFY(QFileInfo(w.settingsPath()).isDir());
    }

    void sessionSaveNeitherClosesNorAsks()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        QSignalSpy closed(w.noteWindow(), &NoteWindow::noteClosed);
        w.noteWindow()->move(60, 70);
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("Pinlet.ini")));
        w.noteWindow()->saveIfChanged();
        QCOMPARE(w.boxes.texts.size(), 1); // the information box only
        QVERIFY(QDir(w.folder()).rmdir(QStringLiteral("Pinlet.ini")));
        w.noteWindow()->saveIfChanged();
        QCOMPARE(IniDocument::fromBytes(w.settings()).value("form", "left"),
                 std::optional<QString>("60"));
        QVERIFY(w.noteWindow()->isVisible());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(w.boxes.texts.size(), 1);
    }

    void failedWriteKeepsTheNoteOpen()
    {
        PinletWindows w;
        QVERIFY(w.showFirstTime());
        QVERIFY(QDir(w.folder()).mkdir(QStringLiteral("Pinlet.ini")));
        w.noteWindow()->move(60, 70);
        QSignalSpy closed(w.noteWindow(), &NoteWindow::noteClosed);
        QVERIFY(!w.noteWindow()->close());
        QCOMPARE(closed.size(), 0);
        QVERIFY(w.noteWindow()->isVisible());
        // The message names the reason on its second line.
        QVERIFY(w.boxes.texts.last().startsWith(QDir::toNativeSeparators(w.settingsPath()) +
                                                QStringLiteral(" に書き込めません\n")));
        // A later close tries again, and succeeds once the file can be written.
        QVERIFY(QDir(w.folder()).rmdir(QStringLiteral("Pinlet.ini")));
        QVERIFY(w.noteWindow()->close());
        QCOMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(tst_FirstShow)
#include "tst_FirstShow.moc"
