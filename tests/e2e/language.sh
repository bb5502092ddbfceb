#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's face in the desktop's language: under LANG=en_US.UTF-8 the information and error
# boxes, the menu and the settings window speak English, under ja_JP.UTF-8 Japanese (as under the C locale
# every other script runs in). The words are read as a screen reader reads them, over AT-SPI; the
# settings file the two notes write is the same, byte for byte.
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
e2e_setup || exit 1

# A session bus of our own, on which the accessibility bus starts on demand.
e2e_session_bus --system-services || exit 1
e2e_screen_reader_on || exit 1

# The names showing in the windows of PID, one a line.
texts() { /usr/bin/python3 "$here/atspi_texts.py" "$1" 2>/dev/null; }
# PID TEXT...: every TEXT shows in a window of PID.
shows() {
    local pid=$1 shown text
    shift
    shown=$(texts "$pid") || return 1
    for text; do grep -qxF -- "$text" <<<"$shown" || return 1; done
}
# FILE TEXT...: every TEXT is a line of FILE.
heard() {
    local file=$1 text
    shift
    for text; do grep -qxF -- "$text" "$file" 2>/dev/null || return 1; done
}

# PID TITLE: a window of PID is shown with the title TITLE, as the window manager reads it
# (_NET_WM_NAME, in UTF-8: xdotool's search reads the older WM_NAME first, which Qt writes in the
# locale's encoding, and this machine need not have the Japanese locale installed).
titled() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [ "$(xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$2\"" ] &&
            return 0
    done
    return 1
}

# LANG BOX MENU_ITEMS SETTINGS_TITLE SETTINGS_TEXT NOT_SHOWN: one note started under LANG.
face() {
    local lang=$1 box=$2 items=$3 title=$4 caption=$5 foreign=$6 dir pid note
    local -a menu
    IFS='|' read -r -a menu <<<"$items"
    dir="$E2E_DIR/$lang"
    e2e_copy_program "$dir"
    e2e_start "$dir" env -u LC_ALL -u LC_MESSAGES -u LANGUAGE "LANG=$lang"
    pid=$E2E_PID
    check "$lang: the information box says \"$box\"" e2e_wait_for 30 shows "$pid" "$box"
    e2e_accept_information_box "$pid" || return 1
    e2e_wait_for_first note 5 e2e_windows Form1 "$pid" || return 1

    # The menu's items, walked through with the arrow keys, as a screen reader hears them.
    local listener="$dir/listener"
    mkdir -p "$listener"
    /usr/bin/python3 "$here/atspi_texts.py" --focus "$listener" 2>"$listener/log" &
    E2E_PIDS="$E2E_PIDS $!"
    e2e_wait_for 20 test -e "$listener/listening" || return 1
    e2e_open_menu "$note" || return 1
    xdotool key --delay 50 Down Down Down Down Down Down Down Down
    check "$lang: the menu says ${menu[*]}" e2e_wait_for 10 heard "$listener/focused" "${menu[@]}"
    check "$lang: and nothing in the other language" e2e_not grep -qF -- "$foreign" "$listener/focused"
    xdotool key Escape
    e2e_wait_for 5 e2e_not e2e_is_viewable "${E2E_MENU%%[!0-9]*}"

    e2e_menu_item "$note" 3
    check "$lang: the settings window is \"$title\"" e2e_wait_for 5 titled "$pid" "$title"
    check "$lang: it shows \"$caption\"" e2e_wait_for 10 shows "$pid" "$caption"

    e2e_close_window "$note"
    check "$lang: the note closes" e2e_wait_for 10 e2e_exited "$pid"
}

face en_US.UTF-8 "Pinlet applies the colours to the note" \
    "Watch keys|Show/hide key number|Note settings|Paste from clipboard|Minimise|Close Pinlet" \
    "Pinlet settings" "Note colour" "キー入力監視"
face ja_JP.UTF-8 "Pinlet フォームに色を適用します" \
    "キー入力監視|フォーム表示On/Off番号|フォーム諸設定|クリップボードから貼り付け|最小化|Pinletを閉じる" \
    "Pinlet 諸設定" "フォームの色" "Watch keys"

# The error box in English: a settings file that cannot be read (a folder in its place).
dir="$E2E_DIR/unreadable"
e2e_copy_program "$dir"
mkdir "$dir/Pinlet.ini"
e2e_start "$dir" env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=en_US.UTF-8
check "en_US.UTF-8: the error box says \"Cannot read …\"" \
    e2e_wait_for 30 shows "$E2E_PID" "Cannot read $dir/Pinlet.ini."
e2e_accept_message_box "$E2E_PID"
e2e_accept_information_box "$E2E_PID"
note=
e2e_wait_for_first note 5 e2e_windows Form1 "$E2E_PID"
e2e_close_window "$note"
check "and the note closes" e2e_wait_for 10 e2e_exited "$E2E_PID"

# The keys and values are the program's, not the language's.
check "the settings files of both are the same" \
    cmp "$E2E_DIR/en_US.UTF-8/Pinlet.ini" "$E2E_DIR/ja_JP.UTF-8/Pinlet.ini"

e2e_finish
