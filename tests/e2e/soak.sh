#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Soak: 200 hot-key toggles and 100 show/close cycles of each tool window leave the program
# answering, with its memory within 2 MiB of where it began (measured once every window has
# been shown once, so that fonts and caches are in).
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
note=$E2E_NOTE
pid=$E2E_PID

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# A round trip through the program: it answers for the X selection it holds (the word selected
# below) only after everything it did before, so a flip it made is on the screen once it answers.
settled() { [ "$(xclip -o -selection primary 2>/dev/null)" = "$selected" ]; }

# Holds Ctrl+Alt+1 until the note is mapped or unmapped, then lets go; fails when it does not
# flip, or flips back: a press acts once, however long the keys stay down.
toggle() {
    local was want=MAP
    e2e_is_viewable "$note" && was=yes || was=no
    [ "$was" = yes ] && want=UNMAP
    printf 'keydown ctrl+alt+1\n' >&"$E2E_KEYS"
    e2e_next_map "$want" 2 ||
        { printf 'keyup ctrl+alt+1\n' >&"$E2E_KEYS"; e2e_log "Ctrl+Alt+1 did not flip the note"; return 1; }
    printf 'keyup ctrl+alt+1\n' >&"$E2E_KEYS"
    settled || { e2e_log "the program did not answer for its selection"; return 1; }
    [ "$(e2e_is_viewable "$note" && echo yes || echo no)" != "$was" ] ||
        { e2e_log "the note flipped back"; return 1; }
}

# Opens a tool window from the menu and closes it through the window manager.
cycle_tool_window() {
    local item=$1 title=$2 window
    e2e_menu_item "$note" "$item" || return 1
    e2e_wait_for_first window 5 e2e_visible_window "$title" "$pid" || return 1
    e2e_close_window "$window"
    e2e_wait_for 5 e2e_not e2e_is_viewable "$window"
}

# A word of the note selected: the note holds the X selection from now on.
read -r x y _ _ < <(e2e_geometry "$note")
xdotool mousemove $((x + 6)) $((y + 10)) click --repeat 2 --delay 80 1
selected=文字テスト
check "a double click selects a word of the note" e2e_wait_for 5 settled
e2e_start_keys
check "xev watches the note" e2e_watch_map "$note"

check "the settings window opens and closes" cycle_tool_window 3 "Pinlet 諸設定"
check "the about window opens and closes" cycle_tool_window 6 "About Pinlet"
check "Ctrl+Alt+1 hides the note" toggle
check "Ctrl+Alt+1 shows it again" toggle
# Measured once the note is drawn again, its backing store in.
check "the note is drawn again" e2e_wait_for 5 e2e_output_is FFFF00 e2e_pixel 280 110
before=$(rss_kib "$pid")

failures=0
for ((i = 0; i < 200; i++)); do toggle || failures=$((failures + 1)); done
check_eq "every toggle flipped the note" 0 "$failures"
check "the note is shown after an even number of toggles" e2e_is_viewable "$note"
failures=0
for ((i = 0; i < 100; i++)); do cycle_tool_window 3 "Pinlet 諸設定" || failures=$((failures + 1)); done
for ((i = 0; i < 100; i++)); do cycle_tool_window 6 "About Pinlet" || failures=$((failures + 1)); done
check_eq "every tool window opened and closed" 0 "$failures"

after=$(rss_kib "$pid")
e2e_log "VmRSS: $before KiB before, $after KiB after"
check "memory grew by less than 2 MiB ($before -> $after KiB)" [ $((after - before)) -lt 2048 ]

xdotool keydown ctrl+alt+x
e2e_wait_for 5 e2e_exited "$pid"
xdotool keyup ctrl+alt+x
check "the program still answers: Ctrl+Alt+X closes it" e2e_exited "$pid"

e2e_finish
