#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hot keys with real key events: presses of every length while another program has the focus
# and while the note has it, the minimised note, the menu's paste, and several copies side by
# side. Every map and unmap of the note is counted, so a press that acted twice is caught.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1

map_state() { e2e_is_viewable "$1" && echo mapped || echo unmapped; }
# Waits until the note's map state is WANT.
wait_map_state() { e2e_wait_for 5 e2e_output_is "$2" map_state "$1"; }
# The note's maps and unmaps so far, as xev saw them.
flips() { grep -c -E '^(MapNotify|UnmapNotify) event' "$E2E_DIR/xev.log"; }
# At least N flips so far.
flipped() { [ "$(flips)" -ge "$1" ]; }
# xev has seen our own property set on WINDOW: it is listening.
xev_listens() {
    xprop -id "$1" -f PINLET_E2E 8s -set PINLET_E2E ready
    grep -q PINLET_E2E "$E2E_DIR/xev.log"
}
other() { [ "$1" = mapped ] && echo unmapped || echo mapped; }

a="$E2E_DIR/a"
e2e_copy_program "$a"
e2e_start_note "$a" || { e2e_log "the note did not start"; exit 1; }
note=$E2E_NOTE
pid=$E2E_PID
xev -id "$note" -event structure -event property >"$E2E_DIR/xev.log" 2>&1 &
E2E_PIDS="${E2E_PIDS:-} $!"
# xev is listening once it sees a property change.
e2e_wait_for 5 xev_listens "$note" ||
    { e2e_log "xev did not start"; exit 1; }
e2e_other_window || { e2e_log "no other program to take the focus"; exit 1; }

# Each press toggles the note exactly once, whatever its length.
expected=0
state=mapped
for ms in 40 40 150 150 350 350 700 700; do
    e2e_press ctrl+alt+1 "$ms"
    expected=$((expected + 1))
    state=$(other "$state")
    wait_map_state "$note" "$state"
    check_eq "a press of $ms ms toggles the note once" "$state $expected" \
        "$(map_state "$note") $(e2e_wait_for 5 flipped "$expected"; flips)"
done

# Showing the note activated it; the other program takes the focus back.
xdotool windowactivate --sync "$E2E_OTHER" 2>/dev/null
for key in 2 KP_1; do
    e2e_press ctrl+alt+$key 350
done

# With the note focused, the combination types nothing into it and still toggles once a press.
read -r x y _ _ < <(e2e_geometry "$note")
xdotool mousemove $((x + 100)) $((y + 10)) click 1
e2e_wait_for 5 e2e_has_focus "$note" ||
    e2e_log "the note did not take the focus"
e2e_press ctrl+alt+1 150
check "Ctrl+Alt+1 hides the focused note" wait_map_state "$note" unmapped
e2e_press ctrl+alt+1 150
check "and shows it again" wait_map_state "$note" mapped
expected=$((expected + 2))

# After the menu's "最小化" the key brings the note back restored and active.
check "the menu's 最小化 is chosen" e2e_menu_item "$note" 5
check "最小化 minimises the note" wait_map_state "$note" unmapped
e2e_press ctrl+alt+1 150
check "Ctrl+Alt+1 brings the minimised note back" wait_map_state "$note" mapped
iconic() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
check "restored, not iconic" e2e_not iconic "$note"
check "and active" e2e_wait_for 5 e2e_is_active "$note"
expected=$((expected + 2))

# Ctrl and Alt held while the digit is tapped twice, as people often press: hidden, then shown.
xdotool keydown ctrl keydown alt
xdotool key 1
check "the first tap of 1 under Ctrl+Alt hides the note" wait_map_state "$note" unmapped
xdotool key 1
check "the second tap shows it again" wait_map_state "$note" mapped
xdotool keyup alt keyup ctrl
expected=$((expected + 2))

# A second copy in another folder; the menu's paste takes the clipboard's first line.
b="$E2E_DIR/b"
e2e_copy_program "$b"
check "a second copy starts beside the first" e2e_start_note "$b"
printf 'pasted line\nsecond line' | xclip -selection clipboard 2>/dev/null
clipboard_line() { xclip -selection clipboard -o 2>/dev/null | head -1; }
check "the clipboard holds the text" e2e_wait_for 5 e2e_output_is "pasted line" clipboard_line
check "the menu's paste is chosen" e2e_menu_item "$E2E_NOTE" 4

# One Ctrl+Alt+X ends both copies, and each writes its file.
xdotool keydown ctrl+alt+x
both_exited() { e2e_exited "$pid" && e2e_exited "$E2E_PID"; }
e2e_wait_for 10 both_exited
xdotool keyup ctrl+alt+x
check "Ctrl+Alt+X ends the first copy" e2e_exited "$pid"
check "Ctrl+Alt+X ends the second copy" e2e_exited "$E2E_PID"
# The note's last flips have all happened once its window is gone; the close unmaps it once.
e2e_wait_for 5 grep -q "^DestroyNotify" "$E2E_DIR/xev.log" || e2e_log "xev saw no end of the note"
expected=$((expected + 1))
check_eq "no press acted twice, Ctrl+Alt+2 and keypad 1 not at all" "$expected" "$(flips)"
[ "$(flips)" = "$expected" ] || grep -E '^(MapNotify|UnmapNotify|PropertyNotify)' "$E2E_DIR/xev.log" >&2
check_eq "the hot keys typed nothing into the focused note" "文字テスト" "$(e2e_value "$a/Pinlet.ini" edit text)"
check_eq "the paste was saved" "pasted line" "$(e2e_value "$b/Pinlet.ini" edit text)"

e2e_finish
