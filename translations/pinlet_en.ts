<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>HintText</name>
    <message>
        <source>マウス中ボタンドラッグで移動<byte value="xd"/>
Shift+マウス中ボタンドラッグで横幅変更<byte value="xd"/>
Ctrl+マウス中ボタンロールで文字大きさ変更<byte value="xd"/>
右クリックでポップアップメニュー<byte value="xd"/>
</source>
        <translation>Middle-button drag: move<byte value="xd"/>
Shift+middle-button drag: change the width<byte value="xd"/>
Ctrl+mouse wheel: change the text size<byte value="xd"/>
Right click: pop-up menu<byte value="xd"/>
</translation>
    </message>
    <message>
        <source> : フォーム表示On/Off</source>
        <translation> : show/hide the note</translation>
    </message>
    <message>
        <source>Ctrl+Alt+X : Pinletを閉じる</source>
        <translation>Ctrl+Alt+X : close Pinlet</translation>
    </message>
</context>
<context>
    <name>NoteStart</name>
    <message>
        <source>Pinlet を起動できません</source>
        <translation>Pinlet cannot start</translation>
    </message>
</context>
<context>
    <name>NoteRescue</name>
    <message>
        <source>前回、%1 に保存できなかったメモと設定を次のファイルに控えてあります。いまのメモより新しい内容です。
%2

控えのメモ：%3</source>
        <translation>Last time, the memo and settings that could not be saved to %1 were kept in this file. They are newer than the memo shown now.
%2

The kept memo: %3</translation>
    </message>
</context>
<context>
    <name>PortalShortcuts</name>
    <message>
        <source>Pinlet を表示/非表示</source>
        <translation>Show/hide Pinlet</translation>
    </message>
    <message>
        <source>Pinlet を終了</source>
        <translation>Close Pinlet</translation>
    </message>
</context>
<context>
    <name>NoteWindow</name>
    <message>
        <source>常に手前に表示される一行の付箋</source>
        <translation>A one-line sticky note that stays on top</translation>
    </message>
    <message>
        <source>閉じるキーはCtrl+Alt+X</source>
        <translation>The close key is Ctrl+Alt+X</translation>
    </message>
    <message>
        <source>付箋のメモ</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>Pinlet フォームに色を適用します</source>
        <translation>Pinlet applies the colours to the note</translation>
    </message>
    <message>
        <source>無効なクラス型キャスト</source>
        <translation>Invalid class typecast</translation>
    </message>
    <message>
        <source>キー入力監視</source>
        <translation>Watch keys</translation>
    </message>
    <message>
        <source>有り</source>
        <translation>On</translation>
    </message>
    <message>
        <source>無し</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>フォーム表示On/Off番号</source>
        <translation>Show/hide key number</translation>
    </message>
    <message>
        <source>フォーム諸設定</source>
        <translation>Note settings</translation>
    </message>
    <message>
        <source>クリップボードから貼り付け</source>
        <translation>Paste from clipboard</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Pinletを閉じる</source>
        <translation>Close Pinlet</translation>
    </message>
    <message>
        <source>メモが長すぎます（%1 を超えるファイルは読み込めません）</source>
        <translation>The memo is too long (files over %1 cannot be read)</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>ファイルを作れません（%1）</source>
        <translation>Cannot create the file (%1)</translation>
    </message>
    <message>
        <source>書き込みに失敗しました。元のファイルはそのままです（%1）</source>
        <translation>Writing failed; the file is unchanged (%1)</translation>
    </message>
    <message>
        <source>置き換えに失敗しました。元のファイルはそのままです（%1）</source>
        <translation>Could not replace the file; it is unchanged (%1)</translation>
    </message>
    <message>
        <source>書き込みに失敗し、元の内容を戻せませんでした（%1）</source>
        <translation>Writing failed, and the old content could not be restored (%1)</translation>
    </message>
    <message>
        <source>読み込めないファイルには上書きしません（%1）</source>
        <translation>A file that cannot be read is not overwritten (%1)</translation>
    </message>
    <message>
        <source>フォルダ %1 を作れません</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>もう一方のメモの控えを作れません（%1）</source>
        <translation>Cannot save a copy of the memo changed on disk (%1)</translation>
    </message>
    <message>
        <source>%1 を読み込めません</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>%1 に書き込めません
%2</source>
        <translation>Cannot write to %1
%2</translation>
    </message>
    <message>
        <source>フォルダが削除されました</source>
        <translation>The folder was deleted</translation>
    </message>
    <message>
        <source>メモと設定を %1 に控えました</source>
        <translation>The memo and settings are kept in %1</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Pinlet 諸設定</source>
        <translation>Pinlet settings</translation>
    </message>
    <message>
        <source>フォーム横幅</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>フォントサイズ</source>
        <translation>Text size</translation>
    </message>
    <message>
        <source>フォームの色</source>
        <translation>Note colour</translation>
    </message>
    <message>
        <source>文字の色</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>フォーム点滅</source>
        <translation>Blink</translation>
    </message>
    <message>
        <source>フォーム横幅 = </source>
        <translation>Width = </translation>
    </message>
    <message>
        <source>フォントサイズ=</source>
        <translation>Text size = </translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>設定ファイル: %1</source>
        <translation>Settings file: %1</translation>
    </message>
</context>
</TS>
