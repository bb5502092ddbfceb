#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The show/hide and close shortcuts through the desktop portal of a Wayland session, with the
# real portal frontend (xdg-desktop-portal) and KDE's real backend and kglobalaccel on a session
# bus of the test's own. The note runs on X (as through XWayland); the desktop's shortcuts are
# set off through kglobalaccel's D-Bus interface, as a key press on a KDE desktop would. A note
# in a Wayland session with no portal, or no session bus, watches the keys as before.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
export XDG_RUNTIME_DIR="$E2E_DIR/runtime" XDG_CONFIG_HOME="$E2E_DIR/config" \
    XDG_DATA_HOME="$E2E_DIR/data" XDG_CACHE_HOME="$E2E_DIR/cache"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# kglobalaccel keeps the shortcuts in memory only.
export KGLOBALACCEL_TEST_MODE=1

# A session bus with an empty service folder: nothing is started on demand, the portal's pieces
# are started here one after the other, each once the one before owns its name.
e2e_session_bus --only || exit 1
owned() { gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true; }

# press KEYS: a real key press on the X server.
press() { xdotool key "$1"; }
viewable() { e2e_is_viewable "$1"; }
hidden() { ! e2e_is_viewable "$1"; }
# submenu_item NOTE N M: chooses the Mth item of the note menu's Nth item, a submenu.
submenu_item() {
    local keys=() i
    e2e_open_menu "$1" || return 1
    for ((i = 0; i < $2; i++)); do keys+=(Down); done
    keys+=(Right)
    for ((i = 1; i < $3; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    e2e_wait_for 5 e2e_not e2e_is_viewable "${E2E_MENU%%[!0-9]*}"
}

# start_note FOLDER: e2e_start_note, with the search for the note's window made again until it
# finds it: right after the information box closed, a search now and then (1 in 20 here, also on
# X11 alone) finds no window, as a window goes away while xdotool walks the tree.
note_found() {
    E2E_NOTE=$(e2e_windows Form1 "$E2E_PID" | head -1)
    [ -n "$E2E_NOTE" ]
}
start_note() {
    e2e_start "$1"
    e2e_accept_information_box "$E2E_PID" || return 1
    e2e_wait_for 5 note_found
}

# First a Wayland session whose desktop has no portal: the keys are watched as before.
alone="$E2E_DIR/alone"
e2e_copy_program "$alone"
start_note "$alone" || { e2e_log "the note did not start"; exit 1; }
check "without a portal the note says why it watches the keys" \
    e2e_wait_for 10 grep -q 'pinlet.portal' "$alone/stderr.log"
press ctrl+alt+1
check "and Ctrl+Alt+1 hides it" e2e_wait_for 5 hidden "$E2E_NOTE"
press ctrl+alt+x
check "Ctrl+Alt+X closes it" e2e_wait_for 10 e2e_exited "$E2E_PID"

# A Wayland session without a session bus at all: the note says that too, and still closes by
# its key.
nobus="$E2E_DIR/nobus"
e2e_copy_program "$nobus"
DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_DIR/no-bus-here" start_note "$nobus" ||
    { e2e_log "the note without a session bus did not start"; exit 1; }
check "without a session bus the note says so" \
    e2e_wait_for 10 grep -q 'pinlet.portal: .*no session bus' "$nobus/stderr.log"
press ctrl+alt+x
check "and Ctrl+Alt+X closes it" e2e_wait_for 10 e2e_exited "$E2E_PID"

# KDE's shortcut service and portal backend, off any display (they would grab the keys of the
# test's X server), then the portal frontend.
QT_QPA_PLATFORM=offscreen kglobalaccel5 >"$E2E_DIR/kglobalaccel.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
e2e_wait_for 20 owned org.kde.kglobalaccel || { e2e_log "no kglobalaccel"; exit 1; }
QT_QPA_PLATFORM=offscreen /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde \
    >"$E2E_DIR/backend.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
e2e_wait_for 20 owned org.freedesktop.impl.portal.desktop.kde || { e2e_log "no KDE portal"; exit 1; }
/usr/libexec/xdg-desktop-portal >"$E2E_DIR/frontend.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
e2e_wait_for 20 owned org.freedesktop.portal.Desktop || { e2e_log "no portal"; exit 1; }

# KDE names the shortcuts' component after the note's session token.
invoke() {
    gdbus call --session -d org.kde.kglobalaccel -o /component/pinlet_note \
        -m org.kde.kglobalaccel.Component.invokeShortcut "$1" default >/dev/null
}
# bound SHORTCUT=KEYS...: the note's last word from the desktop says it bound each of these.
bound() {
    local last shortcut
    last=$(grep "the desktop reports the shortcuts: " "$note_dir/stderr.log" | tail -1)
    for shortcut in "$@"; do
        [[ ", ${last#*: }," == *" $shortcut,"* ]] || return 1
    done
}

note_dir="$E2E_DIR/note"
e2e_copy_program "$note_dir"
printf '[edit]\ntext=memo\n' >"$note_dir/Pinlet.ini"
start_note "$note_dir" || { e2e_log "the note did not start"; exit 1; }
note=$E2E_NOTE
pid=$E2E_PID
check "the desktop binds Ctrl+Alt+1 and Ctrl+Alt+X" \
    e2e_wait_for 20 bound show-hide-1=Ctrl+Alt+1 close=Ctrl+Alt+X

# The watched keys are no longer used: Ctrl+Alt+X on the X server does nothing (were it still
# watched, the note would be gone before the two toggles below).
press ctrl+alt+x
invoke show-hide-1
check "the desktop's show/hide shortcut hides the note" e2e_wait_for 10 hidden "$note"
invoke show-hide-1
check "and shows it again" e2e_wait_for 10 viewable "$note"
check "the watched Ctrl+Alt+X did not close it" e2e_not e2e_exited "$pid"

# Another digit binds again.
check "the digit 3 is chosen" submenu_item "$note" 2 3
check "the desktop binds Ctrl+Alt+3" e2e_wait_for 20 bound show-hide-3=Ctrl+Alt+3 close=Ctrl+Alt+X

# "キー入力監視" 無し: the shortcuts do nothing.
check "key watching is switched off" submenu_item "$note" 1 2
invoke close
check "then the close shortcut does nothing" e2e_holds 2 e2e_not e2e_exited "$pid"
check "key watching is switched on" submenu_item "$note" 1 1
invoke show-hide-3
check "then show/hide acts again" e2e_wait_for 10 hidden "$note"
invoke show-hide-3
e2e_wait_for 10 viewable "$note"

# Moved, so that the close has something to write.
xdotool windowmove "$note" 420 330
e2e_wait_for 5 e2e_output_is "420 330" e2e_place "$note"
invoke close
check "the close shortcut closes the note" e2e_wait_for 10 e2e_exited "$pid"
check_eq "which saved the settings file" "420 330" \
    "$(e2e_value "$note_dir/Pinlet.ini" form left) $(e2e_value "$note_dir/Pinlet.ini" form top)"
check_eq "keeping its text" memo "$(e2e_value "$note_dir/Pinlet.ini" edit text)"

e2e_finish
