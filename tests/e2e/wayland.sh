#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The note on a Wayland compositor with no X server at all (weston's headless backend, no
# XWayland), left to choose its platform itself: it starts, the command line reaches it, a close
# saves, and the place in the settings file, which Wayland never tells a program, is kept. No X
# tool reaches the windows here: a screen reader's client (AT-SPI) presses the information box's
# OK and tells whether the note is showing.
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

E2E_DIR=$(mktemp -d /tmp/pinlet-e2e.XXXXXX)
# e2e_teardown ends the compositor in place of the X server and window manager.
E2E_XVFB_PID=
E2E_WM_PID=
trap e2e_teardown EXIT
export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=pinlet-e2e

weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --no-config --idle-time=0 \
    >"$E2E_DIR/weston.log" 2>&1 &
E2E_XVFB_PID=$!
e2e_wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ||
    { e2e_log "weston did not start"; cat "$E2E_DIR/weston.log" >&2; exit 1; }

# A session bus of our own, which starts the accessibility bus on demand and nothing else (the
# note asks for the desktop portal in a Wayland session: none is there); programs see that a
# screen reader runs and register.
e2e_session_bus --only /usr/share/dbus-1/services/org.a11y.Bus.service || exit 1
e2e_screen_reader_on || exit 1

atspi() { /usr/bin/python3 "$here/atspi_note.py" "$@" 2>/dev/null; }
shown() { atspi shown "$1"; }
hidden() { atspi shown "$1"; [ $? -eq 1 ]; }
# run ARGS...: the command line of the copy; sets RC.
run() {
    (cd / && "$note_dir/Pinlet" "$@" >/dev/null 2>&1)
    RC=$?
}

note_dir="$E2E_DIR/note"
e2e_copy_program "$note_dir"
# A place off the right of weston's screen (1024 wide): where the platform could report the
# window's place, the note would be pulled onto the screen and that place saved. A width out of
# range: the close writes it back put into range (a close with nothing to write writes nothing).
printf '[form]\ntop=300\nleft=1000\nwidth=5000\n[edit]\ntext=memo\n' >"$note_dir/Pinlet.ini"
e2e_start "$note_dir"
pid=$E2E_PID
check "the information box is answered" e2e_wait_for 30 atspi press "$pid" OK
check "the note shows on native Wayland" e2e_wait_for 20 shown "$pid"
check "with no portal it says why it watches the keys" \
    e2e_wait_for 10 grep -q pinlet.portal "$note_dir/stderr.log"
check "through Qt's wayland platform" grep -q qwayland /proc/"$pid"/maps

run --hide
check_eq "--hide reaches the note" 0 "$RC"
check "and hides it" e2e_wait_for 10 hidden "$pid"
run --toggle
check_eq "--toggle reaches the note" 0 "$RC"
check "and shows it again" e2e_wait_for 10 shown "$pid"

run --close
check_eq "--close reaches the note" 0 "$RC"
check "the note ends" e2e_wait_for 10 e2e_exited "$pid"
check_eq "it saved the settings file" 1000 "$(e2e_value "$note_dir/Pinlet.ini" form width)"
check_eq "with its text" memo "$(e2e_value "$note_dir/Pinlet.ini" edit text)"
check_eq "the stored place is kept" "1000 300" \
    "$(e2e_value "$note_dir/Pinlet.ini" form left) $(e2e_value "$note_dir/Pinlet.ini" form top)"

e2e_finish
