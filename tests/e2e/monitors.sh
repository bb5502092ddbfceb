#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two monitors side by side on one X screen, the right one primary (Qt lists it first): the
# stored place on the right monitor is kept at the start; the right monitor taken away while the
# note runs brings the note onto the left one, and the file keeps the user's place; the next start
# with both monitors back puts the note there again. Then the same desk at a scale of 2.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
dir="$E2E_DIR/note"
e2e_copy_program "$dir"

# The X screen is 1920 x 1080: two monitors of 960 x 1080. The first takes the output "screen",
# replacing the default monitor of the whole screen; '*' makes a monitor the primary one.
left_monitor() { xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen >/dev/null; }
right_monitor() { xrandr --setmonitor '*RIGHT' 960/254x1080/286+960+0 none >/dev/null; }
monitors() { xrandr --listmonitors | awk 'NR > 1 { printf "%s ", $2 }'; }
left_monitor
right_monitor
check_eq "two monitors, the right one primary" "*RIGHT LEFT " "$(monitors)"

# The note's geometry; nothing without a note (xwininfo would wait for a click).
geometry() { [ -n "${E2E_NOTE:-}" ] && e2e_geometry "$E2E_NOTE"; }
# e2e_wait_for SECONDS at "X Y W H"
at() { e2e_output_is "$1" geometry; }
# Starts the note. xdotool gives up on a window that goes while it searches (the information box
# just closed), so the note's window is looked for again.
start_note() {
    E2E_NOTE=''
    e2e_start_note "$dir" || e2e_wait_for 5 note_window
}
note_window() { E2E_NOTE=$(e2e_windows Form1 "$E2E_PID" | head -1) && [ -n "$E2E_NOTE" ]; }
# The note lies whole on the left monitor (0, 0, 960 x 1080).
on_left_monitor() {
    local x y w h
    read -r x y w h < <(geometry) || return 1
    ((x >= 0 && y >= 0 && x + w <= 960 && y + h <= 1080))
}
close_note() {
    e2e_close_window "$E2E_NOTE"
    e2e_wait_for 10 e2e_exited "$E2E_PID"
}
place() { printf '%s %s' "$(e2e_value "$dir/Pinlet.ini" form left)" "$(e2e_value "$dir/Pinlet.ini" form top)"; }

printf '[form]\nleft=1500\ntop=300\n' >"$dir/Pinlet.ini"
check "the note starts" start_note
e2e_wait_for 5 at "1500 300 200 20"
check_eq "the stored place on the right monitor is kept" "1500 300 200 20" "$(geometry)"

xrandr --delmonitor RIGHT >/dev/null
check "the right monitor taken away, the note comes onto the left one" e2e_wait_for 5 on_left_monitor
check_eq "by the start's rule" "50 300 200 20" "$(geometry)"
close_note
check "the note closes" e2e_exited "$E2E_PID"
check_eq "the file keeps the user's place" "1500 300" "$(place)"


right_monitor
check "the note starts with both monitors back" start_note
e2e_wait_for 5 at "1500 300 200 20"
check_eq "the note is back at the user's place" "1500 300 200 20" "$(geometry)"
close_note

# At a scale of 2 Qt keeps each monitor's origin and halves its size: LEFT is 0, 0, 480 x 540 in
# the note's pixels, RIGHT 960, 0, 480 x 540, and the place of scale 1 lies past RIGHT. The note
# comes into view and the file keeps that place; a place the user gives at scale 2 is kept over
# a restart; the text is drawn whole at twice the size.

export QT_SCALE_FACTOR=2
check "scale 2: the note starts" start_note
e2e_wait_for 5 on_left_monitor
check_eq "scale 2: the place of scale 1 is brought into view" "100 600 400 40" "$(geometry)"
close_note
check_eq "scale 2: the file keeps the place of scale 1" "1500 300" "$(place)"
check "scale 2: the note starts again" start_note
e2e_wait_for 5 on_left_monitor
xdotool windowmove "$E2E_NOTE" 400 400
e2e_wait_for 5 at "400 400 400 40"
close_note
check_eq "scale 2: the user's move is the new place" "200 200" "$(place)"
check "scale 2: the note starts a third time" start_note
e2e_wait_for 5 at "400 400 400 40"
check_eq "scale 2: the place is kept over a restart" "400 400 400 40" "$(geometry)"
# The dark pixels of the text: their box (WxH+X+Y) lies inside the note with room to spare, and
# it is as tall as text of size 15 at twice the size (about 30 pixels).
import -window "$E2E_NOTE" "$E2E_DIR/note.png"
text_box=$(convert "$E2E_DIR/note.png" -negate -colorspace gray -threshold 50% -format '%@' info:)
text_whole() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    ((w > 60 && h >= 24 && y >= 2 && y + h <= 38))
}
check "scale 2: the text is not cut ($text_box)" text_whole "$text_box"
close_note
unset QT_SCALE_FACTOR

e2e_finish
