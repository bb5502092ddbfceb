#!/usr/bin/env bash
# Soak: 200 hot-key toggles and 100 show/close cycles of each tool window leave the program
# answering, with its memory within 2 MiB of where it began (measured once every window has
# been shown once, so that fonts and caches are in).
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
note=$E2E_NOTE
pid=$E2E_PID

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# Holds Ctrl+Alt+1 until the note's map state changes, then lets go.
toggle() {
    local was
    e2e_is_viewable "$note" && was=yes || was=no
    xdotool keydown ctrl+alt+1
    e2e_wait_for 2 "[ \"\$(e2e_is_viewable $note && echo yes || echo no)\" != $was ]"
    xdotool keyup ctrl+alt+1
    sleep 0.05
}

# Opens a tool window from the menu and closes it through the window manager.
cycle_tool_window() {
    local item=$1 title=$2 window
    e2e_menu_item "$note" "$item"
    e2e_wait_for 5 "[ -n \"\$(e2e_visible_window '$title' $pid)\" ]" || return 1
    window=$(e2e_visible_window "$title" "$pid")
    e2e_close_window "$window"
    e2e_wait_for 5 "[ -z \"\$(e2e_visible_window '$title' $pid)\" ]"
}

cycle_tool_window 3 "Pinlet 諸設定"
cycle_tool_window 6 "About Pinlet"
toggle
toggle
sleep 1
before=$(rss_kib "$pid")

failures=0
for ((i = 0; i < 200; i++)); do toggle; done
check "the note is shown after an even number of toggles" e2e_is_viewable "$note"
for ((i = 0; i < 100; i++)); do cycle_tool_window 3 "Pinlet 諸設定" || failures=$((failures + 1)); done
for ((i = 0; i < 100; i++)); do cycle_tool_window 6 "About Pinlet" || failures=$((failures + 1)); done
check_eq "every tool window opened and closed" 0 "$failures"

sleep 1
after=$(rss_kib "$pid")
e2e_log "VmRSS: $before KiB before, $after KiB after"
check "memory grew by less than 2 MiB ($before -> $after KiB)" [ $((after - before)) -lt 2048 ]

xdotool keydown ctrl+alt+x
e2e_wait_for 5 "e2e_exited $pid"
xdotool keyup ctrl+alt+x
check "the program still answers: Ctrl+Alt+X closes it" e2e_exited "$pid"

e2e_finish
