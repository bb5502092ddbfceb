#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real X session manager (xsm): the note started in a session registers the restart command
# Qt gives it ("Pinlet -session ID"); xsm's Checkpoint and Shutdown buttons, clicked, save the
# session and end the note, which saves its settings; "xsm -session NAME" restores the note as
# from a plain start; a start of its own beside the restored note brings that one up and ends.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
# A runtime folder of the test's own, so that the note's channel is the test's alone; xsm keeps
# its sessions and its ICE authority in the home folder.
export XDG_RUNTIME_DIR="$E2E_DIR/runtime" HOME="$E2E_DIR/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
dir="$E2E_DIR/note"
e2e_copy_program "$dir"
printf '[form]\nleft=400\ntop=250\n' >"$dir/Pinlet.ini"
# The session's first start runs the programs listed here.
printf '%s\n' "$dir/Pinlet" >"$HOME/.xsmstartup"

# The running note's program id, and xsm's window (its title names the session).
note_pid() { pgrep -f "^$dir/Pinlet( |\$)" | head -1; }
xsm_window() { xdotool search --onlyvisible --name '^xsm: ' 2>/dev/null | head -1; }
# The viewable window that xsm's Shutdown button pops up: without a name, override-redirect.
popup_menu() {
    local window
    for window in $(xwininfo -root -children | awk '/has no name/ && $1 ~ /^0x/ { print $1 }'); do
        xwininfo -id "$window" 2>/dev/null |
            grep -q 'Override Redirect State: yes' || continue
        xwininfo -id "$window" | grep -q 'Map State: IsViewable' && { echo "$window"; return 0; }
    done
    return 1
}

start_xsm() {
    xsm "$@" >>"$E2E_DIR/xsm.log" 2>&1 &
    XSM_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $XSM_PID"
    E2E_PID='' E2E_NOTE=''
    e2e_wait_for 15 e2e_prints xsm_window || { e2e_log "xsm's window did not show"; return 1; }
    e2e_wait_for 15 e2e_prints note_pid || { e2e_log "xsm did not start the note"; return 1; }
    E2E_PID=$(note_pid)
    E2E_PIDS="$E2E_PIDS $E2E_PID"
    e2e_accept_information_box "$E2E_PID" || { e2e_log "no information box of $E2E_PID"; return 1; }
    e2e_wait_for 5 note_window || { e2e_log "no note window of $E2E_PID"; return 1; }
}
note_window() { E2E_NOTE=$(e2e_windows Form1 "$E2E_PID" | head -1) && [ -n "$E2E_NOTE" ]; }
# e2e_wait_for SECONDS at "X Y": the note's place.
at() { e2e_output_is "$1" e2e_place "$E2E_NOTE"; }

# Nothing below can be looked at without the note's window.
check "xsm starts the note of a new session" start_xsm
[ -n "$E2E_NOTE" ] || { e2e_finish; exit 1; }
e2e_wait_for 5 at "400 250"
check_eq "at its stored place" "400 250" "$(e2e_place "$E2E_NOTE")"
xdotool windowmove "$E2E_NOTE" 520 270
e2e_wait_for 5 at "520 270"

# The buttons of xsm's window (207 x 66): Client List and Session Log above, Checkpoint and
# Shutdown below; the dialog of either (300 x 154): the session's name at the top, its own
# Checkpoint or Shutdown button at the bottom left. Positions in the window's own pixels.
xsm=$(xsm_window)
xdotool mousemove --window "$xsm" 45 48 click 1
check "Checkpoint asks for the session's name" e2e_wait_for_first dialog 5 e2e_visible_window Checkpoint
e2e_focus "$dialog"
xdotool mousemove --window "$dialog" 170 18 click 1 type pinlet
xdotool mousemove --window "$dialog" 45 137 click 1
session_saved() { grep -q -- -session "$HOME/.XSM-pinlet" 2>/dev/null; }
check "the checkpoint saves the session" e2e_wait_for 10 session_saved
# The session file lists each value on lines of its own, after its name and type.
restart_command() {
    awk '/^RestartCommand$/ { getline; for (i = 0; i < 3 && getline > 0; i++) { sub(/^\t/, ""); printf "%s ", $0 } }' \
        "$HOME/.XSM-pinlet"
}
command=$(restart_command)
check "its restart command is the note with Qt's -session ($command)" \
    test "${command% * }" = "$dir/Pinlet -session"

# Shutdown is a menu button: press, then let go on its first item, "With Checkpoint".
shutdown_dialog() {
    local try menu x y
    for try in 1 2 3; do
        xdotool mousemove --window "$xsm" 140 48 mousedown 1
        if e2e_wait_for 3 e2e_prints popup_menu; then
            menu=$(popup_menu)
            read -r x y _ _ < <(e2e_geometry "$menu")
            xdotool mousemove $((x + 30)) $((y + 12)) mouseup 1
            e2e_wait_for 5 e2e_prints e2e_visible_window Shutdown && return 0
        else
            xdotool mouseup 1
        fi
        e2e_log "xsm's Shutdown menu did not open at press $try"
    done
    return 1
}
check "Shutdown with a checkpoint asks as the checkpoint did" shutdown_dialog
dialog=$(e2e_visible_window Shutdown)
xdotool mousemove --window "$dialog" 45 137 click 1
check "the shutdown ends the note" e2e_wait_for 15 e2e_exited "$E2E_PID"
check "and xsm" e2e_wait_for 10 e2e_exited "$XSM_PID"
check_eq "the note saved its place" "520 270" \
    "$(e2e_value "$dir/Pinlet.ini" form left) $(e2e_value "$dir/Pinlet.ini" form top)"

check "xsm -session restores the note" start_xsm -session pinlet
[ -n "$E2E_NOTE" ] || { e2e_finish; exit 1; }
check "it was started with -session" bash -c "tr '\0' ' ' </proc/$E2E_PID/cmdline | grep -q -- ' -session '"
e2e_wait_for 5 at "520 270"
check_eq "the restored note stands at its place" "520 270" "$(e2e_place "$E2E_NOTE")"
check "it is shown" e2e_is_viewable "$E2E_NOTE"

# An autostart entry beside the restored note: one note for the folder.
(cd / && "$dir/Pinlet" >/dev/null 2>&1)
check_eq "a start of its own beside it ends with 0" 0 $?
check_eq "one note runs" 1 "$(pgrep -c -f "^$dir/Pinlet( |\$)")"

kill -TERM "$XSM_PID"
check "xsm's own shutdown on SIGTERM ends the note" e2e_wait_for 15 e2e_exited "$E2E_PID"

e2e_finish
