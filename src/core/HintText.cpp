// SPDX-License-Identifier: MIT
#include "HintText.h"

#include <QCoreApplication>

// toggleNum is pasted in as text, so passing "3" gives a line that begins "Ctrl+Alt+3".
QString noteHint(const QString &toggleNum)
{
    // Each gesture line ends with its own CR LF, so the key lines can follow with no separator.
    const QString gestures =
        QCoreApplication::translate("HintText", "マウス中ボタンドラッグで移動\r\n"
                                                "Shift+マウス中ボタンドラッグで横幅変更\r\n"
                                                "Ctrl+マウス中ボタンロールで文字大きさ変更\r\n"
                                                "右クリックでポップアップメニュー\r\n");
    // The "Ctrl+Alt+" prefix and the CR LF between the key lines stay outside translate(), so only
    // the labels change with the language.
    return gestures + QStringLiteral("Ctrl+Alt+") + toggleNum +
           QCoreApplication::translate("HintText", " : フォーム表示On/Off") +
           QStringLiteral("\r\n") +
           QCoreApplication::translate("HintText", "Ctrl+Alt+X : Pinletを閉じる");
}
