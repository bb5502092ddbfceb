#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hot keys under wine while another Windows program has the focus (wine's notepad, whose keys
# reach the keyboard hooks of every wine program): a letter typed there before is no half of a
# hot key ("fix the box" holds an x, and Ctrl+Alt+1, held long enough for a poll to see it too,
# then hides the note, never closes it); one Ctrl+Alt+X, tapped as fast as xdotool types, closes
# every copy, each in a folder of its own. The show key pressed there brings the note back with
# the keys.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64.zip' "portable zip"
zip=$PINLET_BINARY
# shellcheck source=tests/windows/copies.sh
source "$here/copies.sh"

hidden() { ! e2e_is_viewable "$1"; }
runs() { ! e2e_exited "$1"; }

# notepad_ready TEXT: gives notepad the focus and types TEXT into it, seen arrive in what it
# copies; tried again, at most three times, as a key sent before wine has the focus is lost.
notepad_ready() {
    local try
    for try in 1 2 3; do
        e2e_focus "$notepad" 2>/dev/null
        xdotool mousemove --window "$notepad" 100 100 click 1 key ctrl+a BackSpace
        xdotool type --delay 30 "$1"
        xdotool key ctrl+a ctrl+c
        e2e_wait_for 5 e2e_output_is "$1" xclip -o -selection clipboard 2>/dev/null && return 0
        e2e_log "notepad's keys did not arrive at try $try"
    done
    return 1
}

notepad=
first="$E2E_DIR/first" second="$E2E_DIR/second"
copy_unpack "$zip" "$first" && copy_unpack "$zip" "$second" || exit 1

check "the first copy starts and shows its note" copy_up "$first"
first_pid=$COPY_PID first_note=$COPY_NOTE

(cd / && exec wine notepad >/dev/null 2>&1) &
notepad_pid=$!
E2E_PIDS="${E2E_PIDS:-} $notepad_pid"
check "notepad has its window" e2e_wait_for_first notepad 60 \
    bash -c 'xdotool search --onlyvisible --pid "$1" --name "Notepad" 2>/dev/null | head -1' _ \
    "$notepad_pid"
check "notepad takes the keys" notepad_ready "fix the box"
e2e_press ctrl+alt+1 350
check "Ctrl+Alt+1 after \"fix the box\" hides the note" e2e_wait_for 10 hidden "$first_note"
check "and does not close it" e2e_holds 2 runs "$first_pid"
# The show key while notepad has the focus: the note comes back with the keys (on Windows the
# foreground lock keeps them with notepad unless the note asks for them).
memo_has() { [ -f "$first/Pinlet.ini" ] && tr -d '\r' <"$first/Pinlet.ini" | grep -q "^text=.*$1"; }
check "notepad has the keys" notepad_ready "shown by the key"
e2e_press ctrl+alt+1 350
check "Ctrl+Alt+1 from notepad shows the note" e2e_wait_for 10 e2e_is_viewable "$first_note"
# Keys sent before wine has handed the focus on are lost: typed again, at most three times.
typed_into_note() {
    local try
    for try in 1 2 3; do
        xdotool type --delay 30 " keys"
        e2e_wait_for 10 memo_has " keys" && return 0
    done
    return 1
}
check "and the note has the keys" typed_into_note

check "the second copy starts beside it" copy_up "$second"
second_pid=$COPY_PID
check "notepad takes the keys again" notepad_ready "two notes"
xdotool key ctrl+alt+x
check "one Ctrl+Alt+X closes the first copy" e2e_wait_for 20 e2e_exited "$first_pid"
check "and the second" e2e_wait_for 20 e2e_exited "$second_pid"

e2e_finish
