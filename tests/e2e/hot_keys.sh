#!/usr/bin/env bash
# The hot keys with real key events while another program has the focus, the menu's paste, and
# several copies side by side.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1

# Holds Ctrl+Alt+KEY until the note's map state differs from WAS (or 1 s passes), then lets go.
hold_until_flipped() {
    local note=$1 key=$2 was=$3 start now
    start=$(date +%s%N)
    xdotool keydown ctrl+alt+"$key"
    e2e_wait_for 1 "[ \"\$(e2e_is_viewable $note && echo mapped || echo unmapped)\" != $was ]"
    now=$(date +%s%N)
    xdotool keyup ctrl+alt+"$key"
    E2E_LATENCY_MS=$(((now - start) / 1000000))
}

a="$E2E_DIR/a"
e2e_copy_program "$a"
e2e_start_note "$a"
note=$E2E_NOTE
pid=$E2E_PID
e2e_other_window

hold_until_flipped "$note" 1 mapped
check "Ctrl+Alt+1 hides the note" bash -c "! xwininfo -id $note | grep -q IsViewable"
check "within 300 ms (took $E2E_LATENCY_MS ms)" [ "$E2E_LATENCY_MS" -le 300 ]
sleep 0.3
hold_until_flipped "$note" 1 unmapped
check "Ctrl+Alt+1 shows it again" e2e_is_viewable "$note"
sleep 0.3

# Showing the note activated it; the other program takes the focus back.
xdotool windowactivate --sync "$E2E_OTHER" 2>/dev/null
for key in 2 KP_1; do
    xdotool keydown ctrl+alt+$key
    sleep 0.35
    xdotool keyup ctrl+alt+$key
    check "Ctrl+Alt+$key does nothing at toggle number 1" e2e_is_viewable "$note"
done

# With the note focused, the combination types nothing into it.
read -r x y _ _ < <(e2e_geometry "$note")
xdotool mousemove $((x + 100)) $((y + 10)) click 1
sleep 0.2
hold_until_flipped "$note" 1 mapped
sleep 0.25
hold_until_flipped "$note" 1 unmapped
sleep 0.3

# A second copy in another folder; the menu's paste takes the clipboard's first line.
b="$E2E_DIR/b"
e2e_copy_program "$b"
e2e_start_note "$b"
printf 'pasted line\nsecond line' | xclip -selection clipboard 2>/dev/null
e2e_menu_item "$E2E_NOTE" 4
sleep 0.3

# One Ctrl+Alt+X ends both copies, and each writes its file.
xdotool keydown ctrl+alt+x
e2e_wait_for 5 "e2e_exited $pid && e2e_exited $E2E_PID"
xdotool keyup ctrl+alt+x
check "Ctrl+Alt+X ends the first copy" e2e_exited "$pid"
check "Ctrl+Alt+X ends the second copy" e2e_exited "$E2E_PID"
check_eq "the hot keys typed nothing into the focused note" "文字テスト" "$(e2e_value "$a/Pinlet.ini" edit text)"
check_eq "the paste was saved" "pasted line" "$(e2e_value "$b/Pinlet.ini" edit text)"

e2e_finish
