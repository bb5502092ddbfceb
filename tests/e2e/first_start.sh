#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The first start without a settings file, the close through the window manager, the next start,
# SIGTERM, and a settings file that cannot be written.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
dir="$E2E_DIR/note"
e2e_copy_program "$dir"

e2e_start "$dir"
e2e_wait_for 15 e2e_prints e2e_visible_window Pinlet "$E2E_PID"
check "the information box shows" [ -n "$(e2e_visible_window Pinlet "$E2E_PID")" ]
note=$(e2e_windows Form1 "$E2E_PID" | head -1)
check_eq "the note stands in place, 13 high, during the box" "100 100 200 13" "$(e2e_geometry "$note")"
check "OK closes the information box" e2e_accept_information_box "$E2E_PID"
e2e_wait_for 5 e2e_output_is "100 100 200 20" e2e_geometry "$note"
check_eq "after OK the note is 200 x 20 at 100, 100" "100 100 200 20" "$(e2e_geometry "$note")"
check_eq "its middle is yellow" "FFFF00" "$(e2e_pixel 200 110)"
check "it stays on top" bash -c "xprop -id $note _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"

e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$E2E_PID"
check "the window manager's close ends the program" e2e_exited "$E2E_PID"
check_eq "the file holds the seven values" \
    "$(printf '[form]\ntop=100\nleft=100\nwidth=200\n[edit]\ntext=文字テスト\ncolorF=-256\ncolorM=-16777216\nheight=15')" \
    "$(cat "$dir/Pinlet.ini")"

# The next start reads what was written.
sed -i 's/^left=100/left=300/; s/^top=100/top=200/; s/^width=200/width=250/; s/^height=15/height=25/' \
    "$dir/Pinlet.ini"
check "the next start shows the note" e2e_start_note "$dir"
e2e_wait_for 5 e2e_output_is "300 200 250 32" e2e_geometry "$E2E_NOTE"
check_eq "the next start puts it back" "300 200 250 32" "$(e2e_geometry "$E2E_NOTE")"

# SIGTERM takes the close path.
xdotool windowmove "$E2E_NOTE" 420 330
e2e_wait_for 5 e2e_output_is "420 330" e2e_place "$E2E_NOTE"
kill -TERM "$E2E_PID"
e2e_wait_for 10 e2e_exited "$E2E_PID"
check "SIGTERM ends the program" e2e_exited "$E2E_PID"
check_eq "SIGTERM wrote left" 420 "$(e2e_value "$dir/Pinlet.ini" form left)"
check_eq "SIGTERM wrote top" 330 "$(e2e_value "$dir/Pinlet.ini" form top)"

# A settings file that cannot be written: the error box, and the note goes on.
# (A folder in the file's place once the note runs: one there at the start is a file that
# cannot be read, which has its own error box before the information box.)
rm "$dir/Pinlet.ini"
check "the note starts again" e2e_start_note "$dir"
rm -f "$dir/Pinlet.ini"
mkdir "$dir/Pinlet.ini"
# Something to write: a close with nothing to write ends the note wherever the file lies.
xdotool windowmove "$E2E_NOTE" 150 150
e2e_wait_for 5 e2e_output_is "150 150" e2e_place "$E2E_NOTE"
e2e_close_window "$E2E_NOTE"
e2e_wait_for 10 e2e_prints e2e_visible_window Pinlet "$E2E_PID"
check "an error box shows" [ -n "$(e2e_visible_window Pinlet "$E2E_PID")" ]
check "OK closes the error box" e2e_accept_message_box "$E2E_PID"
# The menu opening after the box shows the program went on past the abandoned close.
check "its menu still opens" e2e_open_menu "$E2E_NOTE"
check "the program goes on running" kill -0 "$E2E_PID"
check "the note is still shown" e2e_is_viewable "$E2E_NOTE"
kill -KILL "$E2E_PID"

e2e_finish
