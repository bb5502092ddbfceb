#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real input method: fcitx5 with Anthy (Mozc's server will not run as root, and CI runs as
# root), on a session bus of the test's own, through fcitx5's Qt 6 module. "nihongo" typed into
# the note is composed at the caret, converted, committed and saved; a click during a composition
# commits it where it was shown, not where the click put the caret. A commit of two lines (the
# clipboard add-on's entry) leaves the first in the note, shown and saved alike.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1

# A session bus and a configuration of our own, so that the user's fcitx5 is never touched.
export XDG_CONFIG_HOME="$E2E_DIR/config" HOME="$E2E_DIR/home"
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$HOME"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
PROFILE
e2e_session_bus --system-services || exit 1
# Two lines on the clipboard before fcitx5 starts, so that its clipboard add-on has them as its
# first entry (xclip keeps them until the X server ends).
printf 'first\nsecond' | xclip -selection clipboard
fcitx5 -D --disable=all --enable=dbusfrontend,xcb,keyboard,anthy,clipboard >"$E2E_DIR/fcitx5.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
fcitx5_answers() { fcitx5-remote >/dev/null 2>&1; }
e2e_wait_for 30 fcitx5_answers || { e2e_log "fcitx5 did not start"; cat "$E2E_DIR/fcitx5.log" >&2; exit 1; }

export QT_IM_MODULE=fcitx
E2E_NOTE_DIR="$E2E_DIR/note"
e2e_copy_program "$E2E_NOTE_DIR"
e2e_start_note "$E2E_NOTE_DIR" || exit 1
note=$E2E_NOTE
pid=$E2E_PID
read -r x y w h < <(e2e_geometry "$note")

# The note as seen: a grey map of its pixels.
shot() { import -window root -crop "${w}x${h}+$x+$y" +repage "$E2E_DIR/$1.png"; }
# The columns of a shot where something dark (text, the caret) is drawn, one a line.
ink_columns() {
    convert "$E2E_DIR/$1.png" -colorspace gray -depth 8 -compress none pgm:- | awk '
        NR == 2 { width = $1 } NR <= 3 { next }
        { for (i = 1; i <= NF; i++) { if ($i < 100) dark[n % width] = 1; n++ } }
        END { for (c in dark) print c }' | sort -n
}
# Whether two shots are the same in columns FROM to TO.
same_columns() {
    [ "$(convert "$E2E_DIR/$1.png" -crop "$(($4 - $3 + 1))x${h}+$3+0" +repage rgb:- | md5sum)" = \
      "$(convert "$E2E_DIR/$2.png" -crop "$(($4 - $3 + 1))x${h}+$3+0" +repage rgb:- | md5sum)" ]
}
# The input method's state for the note: 2 composes, 1 passes the keys on.
im_state() { fcitx5-remote; }
# settled SHOT BEYOND: takes SHOT until what is drawn reaches past column BEYOND and has stopped
# growing (the input method answers each key over its bus, so the composition grows key by key).
settled_end=-1
settled() {
    local end
    shot "$1"
    end=$(ink_columns "$1" | tail -1)
    [ "${end:-0}" -gt "$2" ] && [ "$end" = "$settled_end" ] && return 0
    settled_end=${end:-0}
    return 1
}

# --- A commit of two lines: fcitx5's clipboard add-on (Ctrl+;, its first entry "first⏎second").
# The note keeps what stands before the line break, as its paste does: it draws just what
# "first" typed draws, and the autosave writes just that.
xdotool mousemove $((x + w - 5)) $((y + h / 2)) click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "first"
settled_end=-1
e2e_wait_for 30 settled typed 20
typed_end=$settled_end
cleared() {
    local end
    shot cleared
    end=$(ink_columns cleared | tail -1)
    [ "${end:-0}" -lt 10 ]
}
xdotool key ctrl+a BackSpace
e2e_wait_for 30 cleared
xdotool key ctrl+semicolon 1
settled_end=-1
e2e_wait_for 30 settled committed_lines 20
check "a commit of two lines draws the first as typed" \
    same_columns typed committed_lines 0 $((typed_end - 4))
check "and nothing after it [$typed_end, $settled_end]" \
    test "$settled_end" -le $((typed_end + 3)) -a "$settled_end" -ge $((typed_end - 3))
e2e_wait_for 10 e2e_output_is first e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text
check_eq "the file keeps what the note shows" first "$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text)"

xdotool key ctrl+a BackSpace
xdotool type --delay 20 "memo"
settled_end=-1
e2e_wait_for 30 settled plain 25
caret=$(ink_columns plain | tail -1) # the caret, or the end of "memo" beside it

fcitx5-remote -o
e2e_wait_for 30 e2e_output_is 2 im_state || e2e_log "Anthy is not on: $(im_state)"
xdotool type --delay 20 "nihongo"
# Composing: the note shows more than "memo" (the text is not the note's until committed).
settled_end=-1
e2e_wait_for 30 settled composing $((caret + 30))
first_new=$(ink_columns composing | awk -v c="$caret" '$1 > c + 1 { print; exit }')
check "the composition is drawn" test -n "$first_new"
check "at the caret, right after \"memo\"" test "${first_new:-999}" -le $((caret + 6))
check "\"memo\" is left as it was" same_columns plain composing 0 $((caret - 3))

xdotool key space # convert: にほんご → 日本語
# changed_from BEFORE SHOT: takes SHOT and finds it drawn otherwise than BEFORE.
changed_from() {
    shot "$2"
    ! same_columns "$1" "$2" 0 $((w - 1))
}
e2e_wait_for 30 changed_from composing converted
xdotool key Return # commit
e2e_wait_for 30 changed_from converted committed
settled_end=-1
e2e_wait_for 30 settled committed $((caret + 30))
committed_end=$settled_end

# A second composition, then a click at the start of the line: it is committed where it stood.
xdotool type --delay 20 "nihongo"
settled_end=-1
e2e_wait_for 30 settled second $((committed_end + 30))
xdotool mousemove $((x + 2)) $((y + h / 2)) click 1
fcitx5-remote -c
e2e_wait_for 30 e2e_output_is 1 im_state
xdotool type --delay 20 "x"

# Closed by the window manager: a key at the very end would still be on its way to the input
# method (over its bus) when the program ends.
e2e_close_window "$note"
e2e_wait_for 30 e2e_exited "$pid"
check_eq "the converted text is committed and saved, and the click's composition where it stood" \
    "xmemo日本語にほんご" "$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text)"

e2e_finish
