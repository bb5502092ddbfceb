# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Variables set here (E2E_PID, E2E_NOTE, E2E_KEYS…) are read by the scripts that source it.
# shellcheck disable=SC2034
# Helpers for the end-to-end tests: a private X server with a window manager, the real program
# in a folder of its own, and real input through xdotool. Source it; call e2e_setup first.
set -u

E2E_PINLET=${PINLET_BINARY:?PINLET_BINARY names the built program}
# A start that fails says why on its error stream alone, which the tests read: no box waits for
# an OK (a test of the box itself takes this out of the start's environment).
export PINLET_NO_START_BOX=1
E2E_FAILED=0
E2E_PASSED=0

e2e_log() { printf '%s\n' "$*" >&2; }

# The window manager has announced itself on the root window.
e2e_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# Starts Xvfb on a free display and openbox on it, and makes a folder for the program.
e2e_setup() {
    E2E_DIR=$(mktemp -d /tmp/pinlet-e2e.XXXXXX)
    # The note's log and any rescue file stay with the test, not in the user's own state folder.
    export XDG_STATE_HOME="$E2E_DIR/state"
    mkfifo "$E2E_DIR/displayfd"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$E2E_DIR/displayfd" \
        >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local number
    read -r number <"$E2E_DIR/displayfd"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
    openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_wait_for 10 e2e_wm_ready ||
        { e2e_log "openbox did not start"; return 1; }
    trap e2e_teardown EXIT
}

# Ends what the test started; a process that has already ended is no failure of the teardown.
e2e_teardown() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null || true; done
    kill "$E2E_WM_PID" "$E2E_XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$E2E_DIR"
}

# e2e_deadline NAME SECONDS: sets NAME to the moment SECONDS (a whole or decimal number) from now
# on the wall clock, in microseconds; e2e_before DEADLINE succeeds until that moment.
e2e_deadline() {
    local whole=${2%%.*} fraction=000000
    [[ $2 == *.* ]] && fraction=${2#*.}000000
    printf -v "$1" '%d' $((${EPOCHREALTIME//[!0-9]/} + ${whole:-0} * 1000000 + 10#${fraction:0:6}))
}
e2e_before() { ((${EPOCHREALTIME//[!0-9]/} < $1)); }

# e2e_wait_for SECONDS COMMAND [ARGS...]: runs COMMAND every 20 ms until it succeeds, for at most
# SECONDS; says on standard error what it gave up on.
e2e_wait_for() {
    local seconds=$1 deadline
    shift
    e2e_deadline deadline "$seconds"
    while :; do
        "$@" && return 0
        e2e_before "$deadline" || break
        sleep 0.02
    done
    e2e_log "gave up after $seconds s waiting for: $*"
    return 1
}

# e2e_wait_for_first NAME SECONDS COMMAND [ARGS...]: runs COMMAND until it prints something, as
# e2e_wait_for, and sets NAME to the first line it printed. A second search after the wait could
# come back empty: xdotool's search ends with nothing when a window goes away under it (a box
# just closed), more often the busier the machine.
e2e_wait_for_first() {
    local e2e_name=$1 e2e_seconds=$2
    shift 2
    e2e_wait_for "$e2e_seconds" e2e_first_line "$e2e_name" "$@"
}
e2e_first_line() {
    local e2e_line
    e2e_line=$("${@:2}" | head -1)
    printf -v "$1" '%s' "$e2e_line"
    [ -n "$e2e_line" ]
}

# e2e_holds SECONDS COMMAND [ARGS...]: COMMAND stays true all that time. Only for what must NOT
# happen (an autosave that must stay silent, a close that must not end the note), where there is
# no state to wait for.
e2e_holds() {
    local deadline
    e2e_deadline deadline "$1"
    shift
    while e2e_before "$deadline"; do
        "$@" || { e2e_log "no longer true: $*"; return 1; }
        sleep 0.05
    done
}

# e2e_output_is EXPECTED COMMAND [ARGS...]: COMMAND prints EXPECTED.
e2e_output_is() {
    local expected=$1
    shift
    [ "$("$@")" = "$expected" ]
}

# e2e_prints COMMAND [ARGS...]: COMMAND prints something.
e2e_prints() { [ -n "$("$@")" ]; }

# e2e_session_bus --system-services | --only [SERVICE_FILE...]: a D-Bus session bus of the test's
# own, ended with the test. It starts on demand the system's services (the accessibility bus and
# its registry, say), or only those of the files named (none: nothing on demand).
e2e_session_bus() {
    local config=(--session)
    if [ "$1" = --only ]; then
        shift
        mkdir -p "$E2E_DIR/services"
        [ $# -eq 0 ] || cp "$@" "$E2E_DIR/services/"
        cat >"$E2E_DIR/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:dir=$E2E_DIR</listen><auth>EXTERNAL</auth>
<servicedir>$E2E_DIR/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
        config=(--config-file="$E2E_DIR/bus.conf")
    fi
    dbus-daemon "${config[@]}" --fork --print-address=1 --print-pid=1 >"$E2E_DIR/bus" ||
        { e2e_log "no session bus"; return 1; }
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$E2E_DIR/bus")
    export DBUS_SESSION_BUS_ADDRESS
    E2E_PIDS="${E2E_PIDS:-} $(sed -n 2p "$E2E_DIR/bus")"
}

# What a desktop does when the user turns a screen reader on: programs see it and register with
# the accessibility bus.
e2e_screen_reader_on() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
        variant:boolean:true >/dev/null || { e2e_log "no accessibility bus"; return 1; }
}

# e2e_copy_program FOLDER: the program in a folder of its own (its settings file lies beside it).
e2e_copy_program() {
    mkdir -p "$1"
    cp "$E2E_PINLET" "$1/Pinlet"
}

# Root reads and writes whatever it likes: a program started under this prefix meets the
# permissions of files and folders as any user does.
E2E_AS_USER=()
# shellcheck disable=SC2054 # the commas belong to setpriv's list
[ "$(id -u)" -eq 0 ] && E2E_AS_USER=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --)

# e2e_start FOLDER [PREFIX...]: starts the copy in FOLDER, under PREFIX (setpriv, a shell with a
# limit) when one is given; sets E2E_PID.
e2e_start() {
    local dir=$1
    shift
    (cd / && exec "$@" "$dir/Pinlet" >"$dir/stdout.log" 2>"$dir/stderr.log") &
    E2E_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $E2E_PID"
}

# Window ids by exact title, optionally for one process.
e2e_windows() {
    if [ $# -ge 2 ]; then
        xdotool search --all --pid "$2" --name "^$1\$" 2>/dev/null
    else
        xdotool search --name "^$1\$" 2>/dev/null
    fi
}

e2e_visible_window() {
    if [ $# -ge 2 ]; then
        xdotool search --onlyvisible --all --pid "$2" --name "^$1\$" 2>/dev/null | head -1
    else
        xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1
    fi
}

# The window that has the keyboard focus.
e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Asks the window manager to activate WINDOW and waits until it has the keyboard focus, so that
# keys sent next reach it.
e2e_focus() {
    xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    e2e_wait_for 5 e2e_has_focus "$1"
}

e2e_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# e2e_accept_message_box PID [SECONDS]: waits for a message box of PID (title "Pinlet": the
# information box, or the "cannot read" or "cannot write" box), at most SECONDS (15), closes it
# with OK (Return) and waits until that box is gone.
e2e_accept_message_box() {
    local pid=$1 seconds=${2:-15} box try
    e2e_wait_for_first box "$seconds" e2e_visible_window Pinlet "$pid" ||
        { e2e_log "no message box of $pid"; return 1; }
    # A busy window manager may hand the focus on late, or a key may meet the box before it
    # listens: OK is pressed again, at most three times, while the box is still there.
    for try in 1 2 3; do
        if e2e_focus "$box"; then
            xdotool key Return
            e2e_wait_for 5 e2e_not e2e_is_viewable "$box" && return 0
        fi
        e2e_is_viewable "$box" || return 0
        e2e_log "the message box $box is still open after OK $try"
    done
    return 1
}

# Waits for the information box of PID and closes it with OK (Return).
e2e_accept_information_box() { e2e_accept_message_box "$@"; }

# e2e_start_note FOLDER [PREFIX...]: starts the copy in FOLDER and waits until its first show
# has ended; sets E2E_PID, E2E_NOTE. Says why when it fails. E2E_START_SECONDS, when set, is how
# long the information box may take (15 s): a start that reads a file of many megabytes in a
# debug or sanitizer build beside other tests takes longer.
e2e_start_note() {
    E2E_NOTE=
    e2e_start "$@"
    e2e_accept_information_box "$E2E_PID" "${E2E_START_SECONDS:-15}" ||
        { e2e_log "the note in $1 did not show its information box"; return 1; }
    e2e_wait_for_first E2E_NOTE 5 e2e_windows Form1 "$E2E_PID" ||
        { e2e_log "the note in $1 has no window"; return 1; }
}

# A private X server and one copy of the program, its first show over: E2E_PID, E2E_NOTE and the
# copy's folder E2E_NOTE_DIR.
e2e_setup_with_note() {
    e2e_setup || return 1
    E2E_NOTE_DIR="$E2E_DIR/note"
    e2e_copy_program "$E2E_NOTE_DIR"
    e2e_start_note "$E2E_NOTE_DIR"
}

# Geometry of a window as "X Y W H" (absolute position of its client area). Fails for no window:
# xwininfo without one would wait for a click.
e2e_geometry() {
    [ -n "${1:-}" ] || return 1
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# The place of a window's client area as "X Y".
e2e_place() { e2e_geometry "$1" | cut -d' ' -f1-2; }

e2e_is_viewable() { [ -n "${1:-}" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Succeeds when the command given fails: check "hidden" e2e_not e2e_is_viewable "$note"
e2e_not() { ! "$@"; }

# e2e_press KEYS MS: holds the keys (ctrl+alt+1) down for MS milliseconds, the press itself, not a
# wait, and lets go of them last first, as a key repeat of the digit could otherwise type it.
e2e_press() {
    local up=() key
    for key in ${1//+/ }; do up=(keyup "$key" "${up[@]}"); done
    xdotool keydown "$1"
    sleep "$(awk -v ms="$2" 'BEGIN {print ms / 1000}')"
    xdotool "${up[@]}"
}

# Colour of the screen's pixel at X Y as RRGGBB.
e2e_pixel() {
    import -window root -crop "1x1+$1+$2" +repage "$E2E_DIR/pixel.png" 2>/dev/null &&
        convert "$E2E_DIR/pixel.png" -format '%[hex:p{0,0}]' info: 2>/dev/null | cut -c1-6
}

# e2e_window_pixel WINDOW X Y: colour of WINDOW's pixel at X Y as RRGGBB; it reads the window
# alone, much faster than the whole screen on a busy machine.
e2e_window_pixel() {
    import -window "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}

e2e_exited() { ! kill -0 "$1" 2>/dev/null; }

# e2e_result STATUS WHAT [DETAIL]: counts one check, a pass when STATUS is 0, and logs it;
# returns STATUS, so that a script can stop where nothing after a failed check could be checked.
e2e_result() {
    if [ "$1" -eq 0 ]; then
        E2E_PASSED=$((E2E_PASSED + 1))
        e2e_log "PASS: $2"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        e2e_log "FAIL: $2${3:+: $3}"
    fi
    return "$1"
}

# check WHAT COMMAND...: passes when COMMAND succeeds.
check() {
    local what=$1
    shift
    "$@"
    e2e_result $? "$what"
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
    [ "$2" = "$3" ]
    e2e_result $? "$1" "expected [$2], got [$3]"
}

e2e_finish() {
    # A sanitizer build reports what it found on the program's standard error.
    local reports
    reports=$(grep -l -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$E2E_DIR"/*/stderr.log 2>/dev/null)
    check_eq "no sanitizer reports" "" "$reports"
    [ -z "$reports" ] || while read -r report; do cat "$report" >&2; done <<<"$reports"
    echo "$E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

# A quick hand on the keyboard: one xdotool that takes its commands from the file descriptor
# E2E_KEYS as they come (printf 'keyup ctrl+alt+1\n' >&"$E2E_KEYS"), so that a key is let go
# without starting a process.
e2e_start_keys() {
    mkfifo "$E2E_DIR/keys"
    xdotool - <"$E2E_DIR/keys" >/dev/null 2>&1 &
    E2E_PIDS="${E2E_PIDS:-} $!"
    exec {E2E_KEYS}>"$E2E_DIR/keys"
}

# e2e_watch_map WINDOW: xev reports WINDOW's maps and unmaps on the file descriptor E2E_MAPS as
# they happen. Returns once xev is listening (it has seen a property of our own set).
e2e_watch_map() {
    exec {E2E_MAPS}< <(exec xev -id "$1" -event structure -event property 2>/dev/null)
    E2E_PIDS="${E2E_PIDS:-} $!"
    local line deadline
    e2e_deadline deadline 5
    while e2e_before "$deadline"; do
        xprop -id "$1" -f _PINLET_E2E_WATCH 8s -set _PINLET_E2E_WATCH ready 2>/dev/null
        while read -r -t 0.1 line <&"$E2E_MAPS"; do
            [[ $line == PropertyNotify* ]] && return 0
        done
    done
    return 1
}

# e2e_next_map MAP|UNMAP SECONDS: waits for the watched window's next map (or unmap) event,
# skipping any other; fails when none comes within SECONDS.
e2e_next_map() {
    local want=MapNotify line left fraction deadline
    e2e_deadline deadline "$2"
    [ "$1" = UNMAP ] && want=UnmapNotify
    while left=$((deadline - ${EPOCHREALTIME//[!0-9]/})) && ((left > 0)); do
        printf -v fraction %06d $((left % 1000000))
        read -r -t "$((left / 1000000)).$fraction" line <&"$E2E_MAPS" || return 1
        [[ $line == "$want "* ]] && return 0
    done
    return 1
}

# Asks the window manager to close a window, as its close button would.
e2e_close_window() { wmctrl -i -c "$1"; }

# A window of another program that takes the focus away from the note.
e2e_other_window() {
    xmessage -geometry 300x100+900+500 -name other "another program" >/dev/null 2>&1 &
    E2E_PIDS="${E2E_PIDS:-} $!"
    e2e_wait_for_first E2E_OTHER 5 xdotool search --onlyvisible --class xmessage || return 1
    xdotool windowactivate --sync "$E2E_OTHER" 2>/dev/null
}

# e2e_value FILE SECTION KEY: a value of the settings file, as written.
e2e_value() {
    awk -v s="[$2]" -v k="$3" '
        /^\[/ { in_section = ($0 == s); next }
        in_section && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$1"
}

# Visible menus of PID: Qt maps them as override-redirect windows of type "normal" (tooltips are
# override-redirect too, of type "tooltip").
e2e_visible_menus() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP ||
            echo "$window"
    done
}

# Opens the note's menu with a right click and waits until it is on the screen; sets E2E_MENU.
# Qt takes a right press within its double-click time (400 ms) and distance (5 px) of the one
# before for a double click, and the menu that press opened closes again at once: a script that
# chooses an item and opens the menu again right away would lose every other click to that (and
# wait for a menu that never comes). So the clicks take turns between two points 20 px apart.
# (xdotool sleeps 100 ms after a click unless told --delay 0: the menu is waited for instead.)
# A click that still finds no menu is made again, at most twice, and said on standard error; a
# menu that never opens fails.
E2E_MENU_CLICK_X=30
e2e_open_menu() {
    local note=$1 pid x y try
    pid=$(xdotool getwindowpid "$note") || return 1
    read -r x y _ _ < <(e2e_geometry "$note")
    for try in 1 2 3; do
        E2E_MENU_CLICK_X=$((E2E_MENU_CLICK_X == 30 ? 50 : 30))
        xdotool mousemove $((x + E2E_MENU_CLICK_X)) $((y + 8)) click --delay 0 3
        e2e_wait_for_first E2E_MENU 2 e2e_visible_menus "$pid" 2>/dev/null && return 0
        e2e_log "the menu did not open at right click $try"
    done
    return 1
}

# Opens the note's menu with a right click and chooses its Nth item with the keyboard; succeeds
# once the menu has opened and closed again.
e2e_menu_item() {
    local note=$1 n=$2 keys=() i
    e2e_open_menu "$note" || return 1
    for ((i = 0; i < n; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    e2e_wait_for 5 e2e_not e2e_is_viewable "${E2E_MENU%%[!0-9]*}"
}
