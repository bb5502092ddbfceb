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

class tst_PopupMenu : public ShownNoteTest
{
    Q_OBJECT
private slots:
    void init() { openNote(); }
    void cleanup()
    {
        m_windows.reset();
        QGuiApplication::clipboard()->clear();
    }

    void items()
    {
        QStringList texts;
        QStringList names;
        for (QAction *a : Form1->PopupMenu1->actions()) {
            texts << a->text();
            names << a->objectName();
            QVERIFY(a->isEnabled());
            QVERIFY(a->isVisible());
            QVERIFY(!a->isSeparator());
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(names, (QStringList{"pmKiiOnOff", "pmSelectNum", "pmSizeForm", "pmPaste",
                                     "pmSaisyouka", "pmAbout", "pmKugiri", "pmClose"}));
        QCOMPARE(texts, (QStringList{"キー入力監視", "フォーム表示On/Off番号", "フォーム諸設定",
                                     "クリップボードから貼り付け", "最小化", "About",
                                     "--------------------", "Pinletを閉じる"}));
        QCOMPARE(Form1->pmKugiri->text().size(), 20);

        const auto watch = Form1->pmKiiOnOff->actions();
        QCOMPARE(watch.size(), 2);
        QCOMPARE(watch[0]->text(), QStringLiteral("有り"));
        QCOMPARE(watch[1]->text(), QStringLiteral("無し"));
        QVERIFY(watch[0]->isChecked());
        QVERIFY(!watch[1]->isChecked());
    }

    void rightClickOpensTheNotesMenu()
    {
        QCOMPARE(Form1->Edit1->contextMenuPolicy(), Qt::CustomContextMenu);
        emit Form1->Edit1->customContextMenuRequested(QPoint(10, 5));
        QTRY_VERIFY(Form1->PopupMenu1->isVisible());
        QCOMPARE(Form1->PopupMenu1->pos(), Form1->Edit1->mapToGlobal(QPoint(10, 5)));
        Form1->PopupMenu1->close();
    }

    void theHintIsShownLineByLine()
    {
        const QPoint at(10, 5);
        QHelpEvent help(QEvent::ToolTip, at, Form1->Edit1->mapToGlobal(at));
        QApplication::sendEvent(Form1->Edit1, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split(u'\n');
        QToolTip::hideText();
        // Each of the hint's line breaks is one in the tooltip, with nothing of it left over.
        QCOMPARE(lines, noteHint(QStringLiteral("1")).split(QStringLiteral("\r\n")));
    }

    void hyphensChangeNothing()
    {
        const QString text = Form1->Edit1->text();
        Form1->pmKugiri->trigger();
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->Edit1->text(), text);
    }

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
        QTest::newRow("picture alone") << "<none>" << true << 0 << false << "文字テスト" << 1;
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

        auto *data = new QMimeData;
        if (clipboardText != QLatin1String("<none>"))
            data->setText(clipboardText);
        if (withImage) {
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        }
        QGuiApplication::clipboard()->setMimeData(data);
        Form1->Edit1->setCursorPosition(caret);
        if (select)
            Form1->Edit1->setSelection(1, 2);

        const QString before = Form1->Edit1->text();
        const qsizetype boxesBefore = m_windows->boxes.texts.size();
        Form1->pmPaste->trigger();
        QTRY_COMPARE(m_windows->boxes.texts.size(), boxesBefore + errorBoxes);
        QCOMPARE(Form1->Edit1->text(), expected);
        if (errorBoxes) {
            QCOMPARE(m_windows->boxes.texts.last(), QStringLiteral("無効なクラス型キャスト."));
        } else if (!expected.isEmpty()) {
            QCOMPARE(Form1->Edit1->cursorPosition(), 0);
            QVERIFY(!Form1->Edit1->hasSelectedText());
        }
        // One step that Ctrl+Z takes back, even where the paste emptied the note.
        QTest::keyClick(Form1->Edit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->Edit1->text(), before);
    }

    void settingsWindowOpensOnceAndIsRaised()
    {
        QVERIFY(!Form2->isVisible());
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->isVisible());
        QVERIFY(Form2->rbtnForm->isChecked());
        // Open already: only raised; its show handler does not run again.
        Form2->rbtnMoj->setChecked(true);
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->isVisible());
        QVERIFY(Form2->rbtnMoj->isChecked());
        // Hidden and shown again: the show handler runs.
        Form2->close();
        QVERIFY(!Form2->isVisible());
        Form1->pmSizeForm->trigger();
        QVERIFY(Form2->rbtnForm->isChecked());
        QVERIFY(Form1->isVisible()); // not modal: the note is still there
    }

    void aboutOpensOnceWithoutMoving()
    {
        Form1->pmAbout->trigger();
        QVERIFY(Form3->isVisible());
        Form3->move(Form3->pos() + QPoint(15, 25));
        const QPoint where = Form3->pos();
        Form1->pmAbout->trigger();
        QCOMPARE(Form3->pos(), where);
        int aboutWindows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            aboutWindows += w->isVisible() && w->windowTitle() == QLatin1String("About Pinlet");
        QCOMPARE(aboutWindows, 1);
    }

    void minimise()
    {
        Form1->pmSaisyouka->trigger();
        QVERIFY(Form1->windowState() & Qt::WindowMinimized);
    }

    void closeWorksWithMonitoringOff()
    {
        Form1->pmSubKiiOff->trigger();
        QSignalSpy closed(Form1, &TForm1::noteClosed);
        Form1->pmClose->trigger();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!m_windows->settings().isEmpty());
    }

    void closingTheNoteEndsWithOtherWindowsOpen()
    {
        Form1->pmSizeForm->trigger();
        Form1->pmAbout->trigger();
        QSignalSpy closed(Form1, &TForm1::noteClosed);
        Form1->pmClose->trigger();
        QCOMPARE(closed.size(), 1);
    }
};

QTEST_MAIN(tst_PopupMenu)
#include "tst_PopupMenu.moc"
