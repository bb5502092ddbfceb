#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Editing the note with real keys and the mouse: typing, the X selection, and a pasted line of
# 10 MB that the note keeps answering with and saves whole.
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
note=$E2E_NOTE
pid=$E2E_PID
read -r x y _ _ < <(e2e_geometry "$note")

# Typing replaces the selected text.
check "the note takes the keyboard" e2e_focus "$note"
xdotool key ctrl+a
xdotool type --delay 20 "buy milk"

# A double click selects a word and offers it as the X selection.
xdotool mousemove $((x + 6)) $((y + 10)) click --repeat 2 --delay 80 1
e2e_wait_for 3 e2e_output_is buy xclip -o -selection primary
check_eq "a double click offers the word as the X selection" "buy" "$(xclip -o -selection primary 2>/dev/null)"

# Closing saves what was typed.
xdotool keydown ctrl+alt+x
e2e_wait_for 5 e2e_exited "$pid"
xdotool keyup ctrl+alt+x
check_eq "the typed text is saved" "buy milk" "$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text)"

# Ten megabytes on one line, pasted with Ctrl+V, then typed after.
line="$E2E_DIR/line.txt"
awk 'BEGIN { while (n < 10485760) { s = "word" i++ " "; printf "%s", s; n += length(s) } }' >"$line"
check "it starts again" e2e_start_note "$E2E_NOTE_DIR"
note=$E2E_NOTE
pid=$E2E_PID
xclip -selection clipboard <"$line" 2>/dev/null
check "the note takes the keyboard again" e2e_focus "$note"
xdotool key ctrl+a ctrl+v End
xdotool type --delay 20 "end"
# The paste takes a while (10 MB through the X clipboard); it has landed, with the typing after
# it, once the autosave has written it.
ends_with_end() {
    [ "$(stat -c %s "$E2E_NOTE_DIR/Pinlet.ini")" -gt 10485760 ] &&
        [ "$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text | tail -c 4)" = end ]
}
check "the paste and the typing after it are saved while the note runs" e2e_wait_for 60 ends_with_end

# The note still answers: the hot key hides and shows it.
xdotool keydown ctrl+alt+1
e2e_wait_for 10 e2e_not e2e_is_viewable "$note"
xdotool keyup ctrl+alt+1
check "with the long line the hot key still hides the note" e2e_not e2e_is_viewable "$note"
xdotool keydown ctrl+alt+1
e2e_wait_for 10 e2e_is_viewable "$note"
xdotool keyup ctrl+alt+1

xdotool keydown ctrl+alt+x
e2e_wait_for 30 e2e_exited "$pid"
xdotool keyup ctrl+alt+x
check "Ctrl+Alt+X ends it" e2e_exited "$pid"
saved=$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text)
check_eq "the long line is saved whole with what was typed after it" \
    "$(($(wc -c <"$line") + 3))" "${#saved}"
check_eq "it ends with the typed text" "end" "${saved: -3}"

e2e_finish
