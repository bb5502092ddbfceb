// SPDX-License-Identifier: MIT
#include "PinletFixture.h"
#include "core/UiLanguage.h"
#include "ui/Translation.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTranslator>

namespace
{

// Gives one string per text block of the memo, top to bottom, so a trailing empty block shows up
// as a trailing empty string and line counts include it.
QStringList memoLines(const AboutWindow *about)
{
    QStringList lines;
    for (QTextBlock b = about->helpMemo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// U+3000, the full-width space that indents several quoted help lines; rows build their expected
// text from it so the exact whitespace is compared.
const QChar ideographicSpace(0x3000);

// Builds the line expected at the bottom of the memo: the fixed label followed by the note's
// settings path with native separators, so on Windows the slashes of the temporary folder path
// become backslashes.
QString settingsFileLine(const NoteWindow *note)
{
    return QStringLiteral("設定ファイル: ") + QDir::toNativeSeparators(note->settingsPath());
}

} // namespace

class tst_AboutWindow : public QObject
{
    Q_OBJECT
private slots:
    // Fresh windows for each test, but unlike ShownNoteTest the note is never shown, so the about
    // window exists only after a test triggers the note's about item.
    void init() { m_windows = std::make_unique<PinletWindows>(); }
    void cleanup() { m_windows.reset(); }

    // An about window made on its own, not through the note; equal minimum and maximum sizes mean
    // the 648×678 size cannot be changed by the user.
    void window()
    {
        const AboutWindow about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Pinlet"));
        QCOMPARE(about.size(), QSize(648, 678));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(about.programName->text(), QStringLiteral("Pinlet"));
        QCOMPARE(about.helpMemo->geometry(), QRect(9, 65, 631, 598));
        QVERIFY(about.helpMemo->isReadOnly());
        QCOMPARE(about.helpMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(about.notice->font().family(), QStringLiteral("Arial"));
        QCOMPARE(about.picture->pixmap().size(), QSize(48, 48));
    }

    // Each row pairs a desktop language with the help text's first line as that language should
    // show it.
    void helpTextInTheDesktopsLanguage_data()
    {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("Japanese") << UiLanguage::Japanese << QStringLiteral("・ソフトの概要");
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("- About the program");
    }
    // The translation is installed before the window is built, because the memo's text is read
    // when the window is constructed.
    void helpTextInTheDesktopsLanguage()
    {
        QFETCH(UiLanguage, language);
        QFETCH(QString, firstLine);
        installTranslation(*QCoreApplication::instance(), language);
        const auto restore = qScopeGuard([] {
            // The translator is the application's child: deleting it uninstalls it.
            qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(
                QString(), Qt::FindDirectChildrenOnly));
        });
        const AboutWindow about;
        // value(2) gives an empty string when the memo has fewer than three lines, so a short memo
        // fails the compare instead of asserting.
        QCOMPARE(memoLines(&about).value(2), firstLine);
    }

    void versionLineOnceAfterShowing()
    {
        // Opening and closing three times checks that showing again does not add another version
        // line or settings-file line each time.
        for (int i = 0; i < 3; ++i) {
            noteWindow()->aboutItem->trigger();
            QVERIFY(aboutWindow()->isVisible());
            aboutWindow()->close();
        }
        const QStringList lines = memoLines(aboutWindow());
        // 78 = version line + blank line + 75 help lines + settings-file line.
        QCOMPARE(lines.size(), 78);
        QCOMPARE(lines[0], QStringLiteral("Pinlet V1.6"));
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines.count(QStringLiteral("Pinlet V1.6")), 1);
        QCOMPARE(lines.mid(2, 75), helpTextLines());
        QCOMPARE(lines.count(settingsFileLine(noteWindow())), 1);
    }

    // Below the help text, the settings file the note reads and writes: the one it was given.
    void settingsFileBelowTheHelpText()
    {
        noteWindow()->aboutItem->trigger();
        QCOMPARE(memoLines(aboutWindow()).constLast(), settingsFileLine(noteWindow()));
        QVERIFY(settingsFileLine(noteWindow())
                    .endsWith(QDir::toNativeSeparators(m_windows->settingsPath())));
        // The reader's place stays at the top.
        QCOMPARE(aboutWindow()->helpMemo->textCursor().position(), 0);

        aboutWindow()->close();
        // A new path set while the window is closed must replace the bottom line on the next show;
        // the total staying at 78 shows that the old line was not kept as well.
        noteWindow()->setSettingsPath(m_windows->folder() + QStringLiteral("/other/Pinlet.ini"));
        noteWindow()->aboutItem->trigger();
        QCOMPARE(memoLines(aboutWindow()).constLast(), settingsFileLine(noteWindow()));
        QVERIFY(
            settingsFileLine(noteWindow()).endsWith(QDir::toNativeSeparators("other/Pinlet.ini")));
        QCOMPARE(memoLines(aboutWindow()).mid(2, 75), helpTextLines());
        QCOMPARE(memoLines(aboutWindow()).size(), 78);
    }

    void emptyLines()
    {
        // The numbers collected are 1-based, like the row numbers of quotedLines, so both tests
        // count the help text the same way; the last two lines, 74 and 75, are blank.
        const QStringList lines = helpTextLines();
        QCOMPARE(lines.size(), 75);
        QList<int> empty;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                empty << i + 1;
        }
        QCOMPARE(empty, (QList<int>{3, 6, 9, 12, 17, 19, 29, 33, 53, 57, 61, 64, 74, 75}));
    }

    // The number column is the 1-based line number; row 20 is 78 slashes, row 45 has two ASCII
    // spaces in front and a full-width space at the end, and row 51 is 19 hyphens followed by a
    // full-width space, all compared character for character.
    void quotedLines_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        const QString I = QString(ideographicSpace);
        QTest::newRow("1") << 1 << "・ソフトの概要";
        QTest::newRow("7") << 7 << "・取り扱い種別";
        QTest::newRow("10") << 10 << "・動作環境";
        QTest::newRow("13") << 13 << "・インストール・アンインストール方法";
        QTest::newRow("14") << 14 << "適当なフォルダに「Pinlet.exe」を置いて実行してください。";
        QTest::newRow("15") << 15 << "レジストリは変更しませんので安心です。";
        QTest::newRow("20") << 20 << QString(78, u'/');
        QTest::newRow("21") << 21 << "【付箋について】";
        QTest::newRow("23") << 23 << "・マウスの中ボタンドラッグでフォームを移動。";
        QTest::newRow("24") << 24 << "・Shift+マウス中ボタンドラッグで横幅変更。";
        QTest::newRow("25") << 25 << "・Ctrl+マウス中ボタンロールで文字大きさ変更。";
        QTest::newRow("26") << 26 << "・右クリックでポップアップメニュー表示。";
        QTest::newRow("27")
            << 27 << "・[Ctrl]+[Alt]+[1～5のどれかのキー(デフォルトは1)]でフォームの表示On/Off。";
        QTest::newRow("28") << 28 << "・[Ctrl]+[Alt]+[X]でPinletを閉じる。";
        QTest::newRow("30") << 30 << "【テキスト欄について】";
        QTest::newRow("32") << 32
                            << "例:[ctrl]+[X]→切り取り、[Ctrl]+[C]→コピー、[Ctrl]+[V]→貼り付け";
        QTest::newRow("34") << 34 << "【ポップアップメニューの項目について】";
        QTest::newRow("35") << 35
                            << "・キー入力監視→有り:キー入力をリアルタイムに監視します(デフォルト)";
        QTest::newRow("36") << 36
                            << I + I +
                                   "→無し: "
                                   "キー入力を監視しません("
                                   "※他のアプリとキー入力が競合するときなど「無し」にしてください)";
        QTest::newRow("37") << 37 << "・フォーム表示On/Off番号";
        QTest::newRow("38") << 38 << I + "サブメニューとして1～5の番号があります";
        QTest::newRow("39") << 39
                            << I + "このうちどれか選ぶと、[Ctrl]+[Alt]+["
                                   "選んだ番号の数字キーでフォームの表示On/Offができます。";
        QTest::newRow("40")
            << 40
            << I + "例えば「1」を選んだら、[Ctrl]+[Alt]+[1]でフォームの表示On/Offができます。";
        QTest::newRow("41") << 41 << "・フォーム諸設定";
        QTest::newRow("43")
            << 43 << I + "トラックバー2でテキストボックスの大きさを変更(10～100ピクセル)できます";
        QTest::newRow("44") << 44
                            << I + "フォームの色設定→ラジオボタンをフォームの色にして、カラーリスト"
                                   "から好みの色を選んでください。";
        QTest::newRow("45") << 45
                            << "  "
                               "文字の色設定→ラジオボタンを文字の色にして、カラーリストから好みの色"
                               "を選んでください" +
                                   I;
        QTest::newRow("46") << 46 << "  (チェック)フォーム点滅→フォーム点滅のOn/Off";
        QTest::newRow("47") << 47 << "・クリップボードから貼り付け";
        QTest::newRow("48") << 48 << I + "クリップボードにあるテキストをフォームに貼り付けます。";
        QTest::newRow("49") << 49 << "・最小化:フォームを最小化します。";
        QTest::newRow("50") << 50 << "・About:アバウト＆説明文が開きます。";
        QTest::newRow("51") << 51
                            << QString(19, u'-') + I + "→このポップアップメニューを閉じます。";
        QTest::newRow("52") << 52 << "・Pinletを閉じる:Pinletを閉じます。";
        QTest::newRow("54") << 54 << "【設定保存】";
        QTest::newRow("55")
            << 55
            << "Pinlet.exeを置いたフォルダ(インストールした場合などはユーザーの設定"
               "フォルダ)に「Pinlet.ini」が作成・保存され，次回起動時に読み込みます。";
        QTest::newRow("56")
            << 56 << "内容:フォームの位置と横幅, フォームと文字の色、テキスト文字と大きさ。";
        QTest::newRow("58") << 58 << "【便利な使い方】";
        QTest::newRow("59") << 59
                            << "Pinlet.exeを複数のフォルダに置いて起動し、それぞれにフォーム表示On/"
                               "Offショートカットキー番号を別々に設定しておくと、";
        QTest::newRow("60") << 60
                            << "それぞれのショートカットキー番号に応じたフォームのOn/"
                               "Offができるので便利だと思います。";
        QTest::newRow("62") << 62 << "【仕様】";
        QTest::newRow("63") << 63
                            << "キーが押されたかを常に監視しています(※無効にも切り替えできます)。";
        QTest::newRow("65") << 65 << "【変更履歴】";
    }
    void quotedLines()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        // number - 1 turns the row's 1-based number into a list index; an index out of range gives
        // an empty string, so a wrong number fails instead of crashing.
        QCOMPARE(helpTextLines().value(number - 1), text);
    }

    void changeHistoryHasSevenVersions()
    {
        const QStringList history = helpTextLines().mid(65, 8);
        for (int v = 0; v <= 6; ++v) {
            const QString version = QStringLiteral("V1.%1").arg(v);
            QCOMPARE(std::count_if(history.begin(), history.end(),
                                   [&](const QString &l) { return l.startsWith(version); }),
                     1);
        }
    }

    // Printable keys, Backspace and Return all go to the read-only memo; the plain text must come
    // out unchanged.
    void typingChangesNothing()
    {
        noteWindow()->aboutItem->trigger();
        const QString before = aboutWindow()->helpMemo->toPlainText();
        aboutWindow()->helpMemo->setFocus();
        QTest::keyClicks(aboutWindow()->helpMemo, QStringLiteral("abc"));
        QTest::keyClick(aboutWindow()->helpMemo, Qt::Key_Backspace);
        QTest::keyClick(aboutWindow()->helpMemo, Qt::Key_Return);
        QCOMPARE(aboutWindow()->helpMemo->toPlainText(), before);
    }

    // Escape pressed in the memo hides the about window rather than deleting it, so the note's
    // next trigger brings back the same object.
    void escapeCloses()
    {
        noteWindow()->aboutItem->trigger();
        QVERIFY(aboutWindow()->isVisible());
        aboutWindow()->helpMemo->setFocus();
        QTest::keyClick(aboutWindow()->helpMemo, Qt::Key_Escape);
        QVERIFY(!aboutWindow()->isVisible());
        // Shown again, it is the same window with the same text.
        noteWindow()->aboutItem->trigger();
        QVERIFY(aboutWindow()->isVisible());
        QCOMPARE(aboutWindow()->helpMemo->document()->firstBlock().text(),
                 QStringLiteral("Pinlet V1.6"));
    }

private:
    // Same helpers as ShownNoteTest, repeated here because this class derives from QObject and
    // builds its windows without showing the note.
    NoteWindow *noteWindow() const { return m_windows->noteWindow(); }
    AboutWindow *aboutWindow() const { return m_windows->aboutWindow(); }
    std::unique_ptr<PinletWindows> m_windows;
};

QTEST_MAIN(tst_AboutWindow)
#include "tst_AboutWindow.moc"
