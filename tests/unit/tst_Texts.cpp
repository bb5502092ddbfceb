// SPDX-License-Identifier: MIT
#include "core/ErrorText.h"
#include "core/HintText.h"

#include <QTest>

class tst_Texts : public QObject
{
    Q_OBJECT
private slots:
    // The key text passed in appears after Ctrl+Alt+ in the fifth line. Lines are joined by CR LF,
    // with none after the last.
    void hint()
    {
        const QString hint = noteHint(QStringLiteral("3"));
        QCOMPARE(hint, QStringLiteral("マウス中ボタンドラッグで移動\r\n"
                                      "Shift+マウス中ボタンドラッグで横幅変更\r\n"
                                      "Ctrl+マウス中ボタンロールで文字大きさ変更\r\n"
                                      "右クリックでポップアップメニュー\r\n"
                                      "Ctrl+Alt+3 : フォーム表示On/Off\r\n"
                                      "Ctrl+Alt+X : Pinletを閉じる"));
    }

    // A full stop is added only when the last character sorts after '.': '!' sorts before it and
    // is left alone, '/' sorts after it and gets one, and an empty message stays empty.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Japanese gets a full stop") << QStringLiteral("無効なクラス型キャスト")
                                                   << QStringLiteral("無効なクラス型キャスト.");
        QTest::newRow("letter") << "cannot write"
                                << "cannot write.";
        QTest::newRow("already a full stop") << "done."
                                             << "done.";
        QTest::newRow("exclamation mark sorts before .") << "stop!"
                                                         << "stop!";
        QTest::newRow("slash sorts after .") << "a/"
                                             << "a/.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The leading :: reaches the free function, which this slot of the same name would
        // otherwise hide.
        QCOMPARE(::errorBoxText(message), shown);
    }
};

QTEST_APPLESS_MAIN(tst_Texts)
#include "tst_Texts.moc"
