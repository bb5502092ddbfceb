#!/usr/bin/env bash
# The Windows program end to end under wine, as a user of the portable zip meets it: unpacked into
# a folder, started, its information box answered, a memo typed and saved in Pinlet.ini beside
# Pinlet.exe (with CR LF line ends); a second start and --show/--hide/--close reaching the running
# note through its named pipe with their exit codes; Ctrl+Alt+1 while the note has the focus;
# Ctrl+Alt+X closing it with a save; a Shift-JIS Pinlet.ini with CR LF, as the Windows profile
# functions write it on a Japanese system, read and kept.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (PINLET_WINDOWS_BUILD names the
# build folder, default build-windows); wine, its X server and window manager come from there,
# or from tests/windows/wine.sh when run alone.
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${PINLET_WINDOWS_BUILD:-$here/../../build-windows}")
zip=$(find "$build/package" -maxdepth 1 -name 'Pinlet-*-windows-x64.zip' 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "no portable zip in $build/package: run scripts/package-windows.sh" >&2; exit 1; }
export PINLET_BINARY="$zip"
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
# shellcheck source=tests/windows/wine.sh
source "$here/wine.sh"
if [ -z "${WINEPREFIX:-}" ]; then
    wine_setup "$build" || exit 1
fi
E2E_DIR=$(mktemp -d /tmp/pinlet-wine-e2e.XXXXXX)
cleanup() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$E2E_DIR"
    [ -z "${WINE_DIR:-}" ] || wine_teardown
}
trap cleanup EXIT

(cd "$E2E_DIR" && cmake -E tar xf "$zip") || exit 1
folder=$(find "$E2E_DIR" -maxdepth 1 -type d -name 'Pinlet-*-windows-x64')
ini="$folder/Pinlet.ini"

# start: the note from the portable folder, in the background; sets E2E_PID.
start() {
    (cd / && exec wine "$folder/Pinlet.exe" >"$E2E_DIR/stdout.log" 2>"$E2E_DIR/stderr.log") &
    E2E_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $E2E_PID"
}
# run ARGS...: a start with a command line, waited for; sets RC.
run() {
    (cd / && timeout 60 wine "$folder/Pinlet.exe" "$@" >/dev/null 2>&1)
    RC=$?
}
note_window() { e2e_windows Form1 "$1" | head -1; }
viewable() { e2e_is_viewable "$1"; }
hidden() { ! e2e_is_viewable "$1"; }
memo_is() { [ "$(e2e_value "$ini" edit text | tr -d '\r')" = "$1" ]; }
crlf_only() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] && [ "$(wc -l <"$1")" -gt 0 ]; }
# press KEYS MS: holds the keys down for MS milliseconds (the press itself: the note reads the
# key state on a timer), letting go of them last first.
press() {
    local up=() key
    for key in ${1//+/ }; do up=(keyup "$key" "${up[@]}"); done
    xdotool keydown "$1"
    sleep "$(awk -v ms="$2" 'BEGIN {print ms / 1000}')"
    xdotool "${up[@]}"
}

start
pid=$E2E_PID
check "the information box comes and is answered" e2e_accept_information_box "$pid"
check "the note has its window" e2e_wait_for_first note 15 note_window "$pid"
[ -n "$note" ] || { e2e_log "no note window"; e2e_finish; exit 1; }
check "the note is shown" viewable "$note"

check "the note takes the focus" e2e_focus "$note"
xdotool type --delay 30 "memo from wine"
check "the memo is saved beside Pinlet.exe" e2e_wait_for 20 memo_is "memo from wine"
check "the new Pinlet.ini has CR LF line ends" crlf_only "$ini"

# A second start reaches the running note and ends; still one note.
run
check_eq "a second start ends with 0" 0 "$RC"
check_eq "still one note" 1 "$(e2e_windows Form1 | wc -l)"
check "the first note still runs" e2e_not e2e_exited "$pid"

run --hide
check_eq "--hide ends with 0" 0 "$RC"
check "--hide hides the note" e2e_wait_for 10 hidden "$note"
run --show
check_eq "--show ends with 0" 0 "$RC"
check "--show shows it again" e2e_wait_for 10 viewable "$note"

# Wine reports the key state from the X events of its own windows only: a press is seen while
# the note has the focus (on Windows GetAsyncKeyState sees every press).
check "the note has the focus again" e2e_focus "$note"
press ctrl+alt+1 350
check "Ctrl+Alt+1 with the focus on the note hides it" e2e_wait_for 10 hidden "$note"
run --show
check "--show brings it back" e2e_wait_for 10 viewable "$note"

run --close
check_eq "--close ends with 0" 0 "$RC"
check "--close ends the note" e2e_wait_for 20 e2e_exited "$pid"
check "the memo is still in Pinlet.ini" memo_is "memo from wine"

# Ctrl+Alt+X saves what was typed just before.
start
pid=$E2E_PID
check "the note starts again" e2e_wait_for_first note 20 note_window "$pid"
check "the note takes the focus" e2e_focus "$note"
xdotool key --delay 30 End type --delay 30 " and more"
press ctrl+alt+x 350
check "Ctrl+Alt+X closes the note" e2e_wait_for 20 e2e_exited "$pid"
check "and saved the memo" memo_is "memo from wine and more"

# A settings file as the Windows profile functions write it on a Japanese system.
printf '[form]\r\ntop=200\r\nleft=300\r\n[edit]\r\ntext=会議は月曜\r\n' | iconv -t CP932 >"$ini"
start
pid=$E2E_PID
check "the note starts with the Shift-JIS file" e2e_wait_for_first note 20 note_window "$pid"
check "the note takes the focus" e2e_focus "$note"
xdotool key --delay 30 End type --delay 30 " 10:00"
sjis_memo_is() { [ "$(iconv -f CP932 "$ini" 2>/dev/null | tr -d '\r' | sed -n 's/^text=//p')" = "$1" ]; }
check "the memo read from Shift-JIS is saved with what was typed" \
    e2e_wait_for 20 sjis_memo_is "会議は月曜 10:00"
check "the file stays Shift-JIS" iconv -f CP932 -t UTF-8 "$ini" -o /dev/null
check "the file keeps its CR LF line ends" crlf_only "$ini"
run --close
check_eq "--close ends with 0" 0 "$RC"
check "the note ends" e2e_wait_for 20 e2e_exited "$pid"

e2e_finish
