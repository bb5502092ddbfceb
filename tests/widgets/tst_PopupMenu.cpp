// SPDX-License-Identifier: MIT
#include "PinletFixture.h"

#include "core/HintText.h"

#include "noteedit/NoteEdit.h"

#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolTip>

// Drives the note's popup menu item by item: its contents, how it opens, and what each action
// does.
class tst_PopupMenu : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void init() { openNote(); }
    void cleanup()
    {
        // The windows go first. Then the clipboard is emptied so that one paste row's data cannot
        // reach the next test.
        m_windows.reset();
        QGuiApplication::clipboard()->clear();
    }

    // Each of the eight actions must be enabled, visible and without a shortcut, and they must
    // come in this order.
    void items()
    {
        QStringList texts;
        QStringList names;
        for (QAction *a : noteWindow()->popupMenu->actions()) {
            texts << a->text();
            names << a->objectName();
            QVERIFY(a->isEnabled());
            QVERIFY(a->isVisible());
            // The hyphen line is an ordinary action, not a separator, so it too can be triggered
            // (see hyphensChangeNothing).
            QVERIFY(!a->isSeparator());
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(names, (QStringList{"pmKiiOnOff", "pmSelectNum", "pmSizeForm", "pmPaste",
                                     "pmSaisyouka", "pmAbout", "pmKugiri", "pmClose"}));
        QCOMPARE(texts, (QStringList{"キー入力監視", "フォーム表示On/Off番号", "フォーム諸設定",
                                     "クリップボードから貼り付け", "最小化", "About",
                                     "--------------------", "Pinletを閉じる"}));
        // The hyphen line is exactly 20 characters long.
        QCOMPARE(noteWindow()->hyphensItem->text().size(), 20);

        // The key-watching submenu holds two entries, and the first is checked at start.
        const auto watch = noteWindow()->keyWatchingMenu->actions();
        QCOMPARE(watch.size(), 2);
        QCOMPARE(watch[0]->text(), QStringLiteral("有り"));
        QCOMPARE(watch[1]->text(), QStringLiteral("無し"));
        QVERIFY(watch[0]->isChecked());
        QVERIFY(!watch[1]->isChecked());
    }

    void rightClickOpensTheNotesMenu()
    {
        QCOMPARE(noteWindow()->noteEdit->contextMenuPolicy(), Qt::CustomContextMenu);
        // The signal is emitted just as a right click would emit it. The menu must then open at
        // the global position of that point.
        emit noteWindow()->noteEdit->customContextMenuRequested(QPoint(10, 5));
        // QTRY_VERIFY polls, since the menu may open only after the event loop runs.
        QTRY_VERIFY(noteWindow()->popupMenu->isVisible());
        QCOMPARE(noteWindow()->popupMenu->pos(),
                 noteWindow()->noteEdit->mapToGlobal(QPoint(10, 5)));
        noteWindow()->popupMenu->close();
    }

    void theHintIsShownLineByLine()
    {
        const QPoint at(10, 5);
        // A ToolTip help event is what hovering sends; the note edit answers it with the hint
        // text.
        QHelpEvent help(QEvent::ToolTip, at, noteWindow()->noteEdit->mapToGlobal(at));
        QApplication::sendEvent(noteWindow()->noteEdit, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split(u'\n');
        QToolTip::hideText();
        // Each of the hint's line breaks is one in the tooltip, with nothing of it left over.
        QCOMPARE(lines, noteHint(QStringLiteral("1")).split(QStringLiteral("\r\n")));
    }

    void hyphensChangeNothing()
    {
        const QString text = noteWindow()->noteEdit->text();
        // Triggering the hyphen line must leave the note open and its text as it was.
        noteWindow()->hyphensItem->trigger();
        QVERIFY(noteWindow()->isVisible());
        QCOMPARE(noteWindow()->noteEdit->text(), text);
    }

    // Each row gives the clipboard, caret and selection before the paste item runs, then the note
    // text expected after it and the number of error boxes it raises. Only the first line is kept:
    // "first\r\nsecond" leaves "first" and "\nafter" leaves an empty note. The caret at 3 or a
    // selection makes no difference, because the whole text becomes "new".
    void paste_data()
    {
        QTest::addColumn<QString>("clipboardText"); // "<none>": no text on the clipboard
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("errorBoxes");

        QTest::newRow("two lines") << "first\r\nsecond" << false << 2 << false << "first" << 0;
        QTest::newRow("LF") << "one\ntwo" << false << 0 << false << "one" << 0;
        QTest::newRow("leading line break") << "\nafter" << false << 0 << false << "" << 0;
        QTest::newRow("text and picture") << "words" << true << 0 << false << "words" << 0;
        QTest::newRow("caret in the middle") << "new" << false << 3 << false << "new" << 0;
        QTest::newRow("part selected") << "new" << false << 0 << true << "new" << 0;
        QTest::newRow("empty clipboard") << "<none>" << false << 0 << false << "" << 0;
        // An image with no text leaves the note's starting text and adds one error box. Text sent
        // together with an image is pasted as text.
        QTest::newRow("picture alone") << "<none>" << true << 0 << false << "文字テスト" << 1;
        // A 100000-character line is pasted whole.
        QTest::newRow("long line")
            << QString(100000, u'x') << false << 0 << false << QString(100000, u'x') << 0;
    }
    void paste()
    {
        QFETCH(QString, clipboardText);
        QFETCH(bool, withImage);
        QFETCH(int, caret);
        QFETCH(bool, select);
        QFETCH(QString, expected);
        QFETCH(int, errorBoxes);

        // setMimeData below hands this object to the clipboard, which owns it from then on.
        auto *data = new QMimeData;
        if (clipboardText != QLatin1String("<none>"))
            data->setText(clipboardText);
        if (withImage) {
            // A 4x4 red image is enough to put image data beside the text or in its place.
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        }
        QGuiApplication::clipboard()->setMimeData(data);
        // Caret and selection are set only to show that they do not change what the paste leaves.
        noteWindow()->noteEdit->setCursorPosition(caret);
        if (select)
            noteWindow()->noteEdit->setSelection(1, 2);

        const QString before = noteWindow()->noteEdit->text();
        // boxes.texts records each message box the fixture has seen. The paste may add to it only
        // by errorBoxes.
        const qsizetype boxesBefore = m_windows->boxes.texts.size();
        noteWindow()->pasteItem->trigger();
        // QTRY_COMPARE waits for a box that may be shown only after the event loop runs.
        QTRY_COMPARE(m_windows->boxes.texts.size(), boxesBefore + errorBoxes);
        QCOMPARE(noteWindow()->noteEdit->text(), expected);
        if (errorBoxes) {
            QCOMPARE(m_windows->boxes.texts.last(), QStringLiteral("無効なクラス型キャスト."));
        } else if (!expected.isEmpty()) {
            // After a paste that leaves text, the caret is at the start and nothing is selected.
            QCOMPARE(noteWindow()->noteEdit->cursorPosition(), 0);
            QVERIFY(!noteWindow()->noteEdit->hasSelectedText());
        }
        // One step that Ctrl+Z takes back, even where the paste emptied the note.
        QTest::keyClick(noteWindow()->noteEdit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(noteWindow()->noteEdit->text(), before);
    }

    void settingsWindowOpensOnceAndIsRaised()
    {
        // The settings window stays hidden until its item is triggered, and on showing it has the
        // background choice checked.
        QVERIFY(!settingsWindow()->isVisible());
        noteWindow()->settingsItem->trigger();
        QVERIFY(settingsWindow()->isVisible());
        QVERIFY(settingsWindow()->backgroundChoice->isChecked());
        // Open already: only raised; its show handler does not run again.
        settingsWindow()->textColorChoice->setChecked(true);
        noteWindow()->settingsItem->trigger();
        QVERIFY(settingsWindow()->isVisible());
        QVERIFY(settingsWindow()->textColorChoice->isChecked());
        // Hidden and shown again: the show handler runs.
        settingsWindow()->close();
        QVERIFY(!settingsWindow()->isVisible());
        noteWindow()->settingsItem->trigger();
        QVERIFY(settingsWindow()->backgroundChoice->isChecked());
        QVERIFY(noteWindow()->isVisible()); // not modal: the note is still there
    }

    void aboutOpensOnceWithoutMoving()
    {
        noteWindow()->aboutItem->trigger();
        QVERIFY(aboutWindow()->isVisible());
        // The About window is moved by (15, 25) before the second trigger. That trigger must
        // neither move it back nor open another.
        aboutWindow()->move(aboutWindow()->pos() + QPoint(15, 25));
        const QPoint where = aboutWindow()->pos();
        noteWindow()->aboutItem->trigger();
        QCOMPARE(aboutWindow()->pos(), where);
        int aboutWindows = 0;
        // Counts the visible top-level windows titled "About Pinlet"; exactly one may be found.
        for (QWidget *w : QApplication::topLevelWidgets())
            aboutWindows += w->isVisible() && w->windowTitle() == QLatin1String("About Pinlet");
        QCOMPARE(aboutWindows, 1);
    }

    void minimise()
    {
        noteWindow()->minimiseItem->trigger();
        // Only the minimised flag is tested, since other state bits may be set with it.
        QVERIFY(noteWindow()->windowState() & Qt::WindowMinimized);
    }

    void closeWorksWithMonitoringOff()
    {
        // Key watching is turned off first, so that the close runs in that state.
        noteWindow()->keyWatchingOffItem->trigger();
        QSignalSpy closed(noteWindow(), &NoteWindow::noteClosed);
        noteWindow()->closeItem->trigger();
        // The close emits noteClosed exactly once, and the fixture's settings are non-empty
        // afterwards.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!m_windows->settings().isEmpty());
    }

    void closingTheNoteEndsWithOtherWindowsOpen()
    {
        // Both the settings and the About windows are open, and the note's close must still emit
        // noteClosed exactly once.
        noteWindow()->settingsItem->trigger();
        noteWindow()->aboutItem->trigger();
        QSignalSpy closed(noteWindow(), &NoteWindow::noteClosed);
        noteWindow()->closeItem->trigger();
        QCOMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(tst_PopupMenu)
#include "tst_PopupMenu.moc"
