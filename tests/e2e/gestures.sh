#!/usr/bin/env bash
# The mouse gestures with real mouse events, and blinking seen on the screen.
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
dir=$E2E_NOTE_DIR
note=$E2E_NOTE

# Something in the X selection, which a middle click on a line edit would paste.
printf 'selected elsewhere' | xclip -selection primary 2>/dev/null

# Middle-button drag moves the note by exactly the pointer's travel.
xdotool mousemove 150 110 mousedown 2
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((150 + step * 50)) $((110 + step * 100 / 3))
    sleep 0.03
done
xdotool mousemove 450 310
sleep 0.1
xdotool mouseup 2
e2e_wait_for 3 '[ "$(e2e_geometry $note)" = "400 300 200 20" ]'
check_eq "a middle drag of (+300, +200) moves the note by that" "400 300 200 20" "$(e2e_geometry "$note")"
xdotool mousemove 700 600
sleep 0.3
check_eq "a plain move afterwards moves nothing" "400 300 200 20" "$(e2e_geometry "$note")"

# Shift+middle drag of +50 widens it to 250.
xdotool mousemove 450 310 keydown shift mousedown 2
for x in 460 475 490 500; do
    xdotool mousemove $x 310
    sleep 0.03
done
xdotool mouseup 2 keyup shift
e2e_wait_for 3 '[ "$(e2e_geometry $note)" = "400 300 250 20" ]'
check_eq "a Shift+middle drag of +50 makes it 250 wide" "400 300 250 20" "$(e2e_geometry "$note")"

# Three Ctrl+wheel steps away from the user: text size 18, 23 high.
xdotool mousemove 450 310 keydown ctrl
xdotool click 4
sleep 0.05
xdotool click 4
sleep 0.05
xdotool click 4
xdotool keyup ctrl
e2e_wait_for 3 '[ "$(e2e_geometry $note)" = "400 300 250 23" ]'
check_eq "three Ctrl+wheel steps make it 23 high" "400 300 250 23" "$(e2e_geometry "$note")"

# Blinking: the settings window's check box turns the note grey within two seconds, and back.
e2e_menu_item "$note" 3
e2e_wait_for 5 '[ -n "$(e2e_visible_window "Pinlet 諸設定" $E2E_PID)" ]'
settings=$(e2e_visible_window "Pinlet 諸設定" "$E2E_PID")
check "the settings window opens" [ -n "$settings" ]
read -r sx sy _ _ < <(e2e_geometry "$settings")
xdotool mousemove $((sx + 18)) $((sy + 391)) click 1
xdotool mousemove 10 1000
check_eq "the note is yellow at first" "FFFF00" "$(e2e_pixel 600 310)"
e2e_wait_for 3 '[ "$(e2e_pixel 600 310)" = "EDEDED" ]'
check_eq "it turns grey" "EDEDED" "$(e2e_pixel 600 310)"
e2e_wait_for 3 '[ "$(e2e_pixel 600 310)" = "FFFF00" ]'
check_eq "and back" "FFFF00" "$(e2e_pixel 600 310)"

e2e_close_window "$note"
e2e_wait_for 10 "e2e_exited $E2E_PID"
check_eq "the close wrote the width" 250 "$(e2e_value "$dir/Pinlet.ini" form width)"
check_eq "the close wrote the text size" 18 "$(e2e_value "$dir/Pinlet.ini" edit height)"
check_eq "the text is unchanged by the middle button" "文字テスト" "$(e2e_value "$dir/Pinlet.ini" edit text)"

e2e_finish
