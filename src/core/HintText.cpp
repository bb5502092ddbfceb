#include "HintText.h"

QString noteHint(const QString &toggleNum)
{
    static const QString gestures = QStringLiteral("マウス中ボタンドラッグで移動\r\n"
                                                   "Shift+マウス中ボタンドラッグで横幅変更\r\n"
                                                   "Ctrl+マウス中ボタンロールで文字大きさ変更\r\n"
                                                   "右クリックでポップアップメニュー\r\n"
                                                   "Ctrl+Alt+");
    return gestures + toggleNum + QStringLiteral(" : フォーム表示On/Off") + QStringLiteral("\r\n") +
           QStringLiteral("Ctrl+Alt+X : Pinletを閉じる");
}
