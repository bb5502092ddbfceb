#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mouse gestures with real mouse events, and blinking seen on the screen.
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
dir=$E2E_NOTE_DIR
note=$E2E_NOTE

# Something in the X selection, which a middle click on a line edit would paste.
printf 'selected elsewhere' | xclip -selection primary 2>/dev/null

# Middle-button drag moves the note by exactly the pointer's travel, following it step by step.
xdotool mousemove 150 110 mousedown 2
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((150 + step * 50)) $((110 + step * 100 / 3))
    e2e_wait_for 3 e2e_output_is "$((100 + step * 50)) $((100 + step * 100 / 3)) 200 20" e2e_geometry "$note"
done
xdotool mousemove 450 310
e2e_wait_for 3 e2e_output_is "400 300 200 20" e2e_geometry "$note"
xdotool mouseup 2
check_eq "a middle drag of (+300, +200) moves the note by that" "400 300 200 20" "$(e2e_geometry "$note")"
# A plain move after the drag must move nothing; the program handles it before the widening
# below, so the place that widening leaves shows it.
xdotool mousemove 700 600

# Shift+middle drag of +50 widens it to 250, following the pointer.
xdotool mousemove 450 310 keydown shift mousedown 2
for x in 460 475 490 500; do
    xdotool mousemove $x 310
    e2e_wait_for 3 e2e_output_is "400 300 $((x - 250)) 20" e2e_geometry "$note"
done
xdotool mouseup 2 keyup shift
check_eq "a plain move afterwards moves nothing" "400 300" "$(e2e_geometry "$note" | cut -d' ' -f1-2)"
check_eq "a Shift+middle drag of +50 makes it 250 wide" "400 300 250 20" "$(e2e_geometry "$note")"

# Three Ctrl+wheel steps away from the user: text size 16, 17, 18, the note 21, 22, 23 high.
xdotool mousemove 450 310 keydown ctrl
for height in 21 22 23; do
    xdotool click 4
    e2e_wait_for 3 e2e_output_is "400 300 250 $height" e2e_geometry "$note"
done
xdotool keyup ctrl
check_eq "three Ctrl+wheel steps make it 23 high" "400 300 250 23" "$(e2e_geometry "$note")"

# Blinking: the settings window's check box turns the note grey within two seconds, and back.
e2e_menu_item "$note" 3
settings=
e2e_wait_for_first settings 5 e2e_visible_window "Pinlet 諸設定" "$E2E_PID"
check "the settings window opens" [ -n "$settings" ]
# Taken before blinking is switched on: after, the first tick may come before any look.
check_eq "the note is yellow at first" "FFFF00" "$(e2e_pixel 600 310)"
read -r sx sy _ _ < <(e2e_geometry "$settings")
xdotool mousemove $((sx + 18)) $((sy + 391)) click 1
xdotool mousemove 10 1000
# Each look lasts a second, so the check is the wait that saw it.
check "it turns grey" e2e_wait_for 5 e2e_output_is EDEDED e2e_window_pixel "$note" 200 10
check "and back" e2e_wait_for 5 e2e_output_is FFFF00 e2e_window_pixel "$note" 200 10

e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$E2E_PID"
check_eq "the close wrote the width" 250 "$(e2e_value "$dir/Pinlet.ini" form width)"
check_eq "the close wrote the text size" 18 "$(e2e_value "$dir/Pinlet.ini" edit height)"
check_eq "the text is unchanged by the middle button" "文字テスト" "$(e2e_value "$dir/Pinlet.ini" edit text)"

e2e_finish
