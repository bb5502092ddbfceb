#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows program end to end under wine, as a user of the portable zip meets it: unpacked into
# a folder, started, its information box answered, a memo typed and saved in Pinlet.ini beside
# Pinlet.exe (with CR LF line ends); a second start and --show/--hide/--close reaching the running
# note through its named pipe with their exit codes; Ctrl+Alt+1 while the note has the focus;
# Ctrl+Alt+X closing it with a save; a Shift-JIS Pinlet.ini with CR LF, as the Windows profile
# functions write it on a Japanese system, read and kept; "Pinlet" typed in cmd: the help, an exit
# code, a note started that gives the prompt back; a close that cannot save keeping the note in a
# rescue file.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64.zip' "portable zip"
# shellcheck source=tests/windows/copies.sh
source "$here/copies.sh"
zip=$PINLET_BINARY

(cd "$E2E_DIR" && cmake -E tar xf "$zip") || exit 1
folder=$(find "$E2E_DIR" -maxdepth 1 -type d -name 'Pinlet-*-windows-x64')
ini="$folder/Pinlet.ini"

# start: the note from the portable folder, in the background; sets E2E_PID.
start() {
    (cd / && exec wine "$folder/Pinlet.exe" >"$E2E_DIR/stdout.log" 2>"$E2E_DIR/stderr.log") &
    E2E_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $E2E_PID"
}
# What a note that did not start said, and whether it still runs.
said_by_note() {
    local log
    for log in stdout stderr; do
        [ -s "$E2E_DIR/$log.log" ] && e2e_log "the note's $log: $(cat "$E2E_DIR/$log.log")"
    done
    if e2e_exited "$E2E_PID"; then
        e2e_log "the note has ended"
    else
        e2e_log "the note still runs"
    fi
}
# run ARGS...: a start with a command line, waited for; sets RC.
run() {
    local said
    said=$(cd / && timeout 60 wine "$folder/Pinlet.exe" "$@" 2>&1 >/dev/null)
    RC=$?
    # The reason the program gave, without wine's own lines, beside a row that fails.
    [ "$RC" -eq 0 ] ||
        e2e_log "Pinlet $* ended with $RC: $(grep -v -E '^[0-9a-f]{4}:(fixme|err|warn|trace):' <<<"$said")"
}
# How long a start may take to show its information box: a program started under wine loads its
# DLLs through wine, which takes seconds beside the Linux tiers (the wait ends when the box comes).
box_seconds=60
viewable() { e2e_is_viewable "$1"; }
hidden() { ! e2e_is_viewable "$1"; }
# The memo in Pinlet.ini, whatever its line ends.
memo_is() { ini_memo_is "$ini" "$1"; }
crlf_only() {
    [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ]
}

start
pid=$E2E_PID
check "the information box comes and is answered" \
    e2e_accept_information_box "$pid" "$box_seconds" || said_by_note
check "the note has its window" e2e_wait_for_first note 15 copy_note_window "$pid"
[ -n "$note" ] || { e2e_log "no note window"; e2e_finish; exit 1; }
check "the note is shown" viewable "$note"

check "the note takes the keys, its default text" copy_ready "$note" "文字テスト"
# The default text is selected and typed over.
xdotool key ctrl+a type --delay 30 "memo from wine"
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
check "the note has the keys again" copy_ready "$note" "memo from wine"
e2e_press ctrl+alt+1 350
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
check "the note starts again, with its information box" \
    e2e_accept_information_box "$pid" "$box_seconds" || said_by_note
check "the note has its window" e2e_wait_for_first note 20 copy_note_window "$pid"
check "the note is shown" e2e_wait_for 10 viewable "$note"
check "the note takes the keys, with the memo read again" copy_ready "$note" "memo from wine"
xdotool key --delay 30 End type --delay 30 " and more"
e2e_press ctrl+alt+x 350
check "Ctrl+Alt+X closes the note" e2e_wait_for 20 e2e_exited "$pid"
check "and saved the memo" memo_is "memo from wine and more"

# Wine keeps the key state its own windows last reported: the note that took Ctrl+Alt+X is gone
# before the keys' release reached it, and the next note would find Ctrl+Alt+X still held and
# close at once (on Windows the key state is the keyboard's). A new wineserver starts clean.
wineserver -k 2>/dev/null
wineserver -w
wineserver -p

# A settings file as the Windows profile functions write it on a Japanese system.
printf '%s\r\n' '[form]' 'top=200' 'left=300' 'width=250' '[edit]' 'text=会議は月曜' 'colorF=-256' \
    'colorM=-16777216' 'height=15' | iconv -t CP932 >"$ini"
start
pid=$E2E_PID
check "the note starts with the Shift-JIS file" \
    e2e_accept_information_box "$pid" "$box_seconds" || said_by_note
check "the note has its window" e2e_wait_for_first note 20 copy_note_window "$pid"
check "the note is shown" e2e_wait_for 10 viewable "$note"
check "the memo is read from Shift-JIS" copy_ready "$note" "会議は月曜"
xdotool key --delay 30 End type --delay 30 " 10:00"
sjis_memo_is() { [ "$(iconv -f CP932 "$ini" 2>/dev/null | tr -d '\r' | sed -n 's/^text=//p')" = "$1" ]; }
check "the memo read from Shift-JIS is saved with what was typed" \
    e2e_wait_for 20 sjis_memo_is "会議は月曜 10:00"
check "the file stays Shift-JIS" iconv -f CP932 -t UTF-8 "$ini" -o /dev/null
check "the file keeps its CR LF line ends" crlf_only "$ini"
run --close
check_eq "--close ends with 0" 0 "$RC"
check "the note ends" e2e_wait_for 20 e2e_exited "$pid"

# Typed in cmd, "Pinlet" is Pinlet.com beside Pinlet.exe: a console program that runs Pinlet.exe
# with the console's own streams, waits for it and ends with its exit code. (Wine's cmd waits for
# a windowed program as well and passes on its exit code, which Windows' interactive cmd does
# not: under wine, what only Pinlet.com gives is a plain "Pinlet" that returns once the note is up
# instead of running as the note.)
# in_cmd ARGS...: "Pinlet ARGS" typed in cmd in the portable folder; sets RC and OUT.
# Into a file: a note it starts would hold a pipe open (wine hands a program the streams of the
# one that started it) until the note ends.
in_cmd() {
    (cd "$folder" && timeout 60 wine cmd /c "Pinlet $*" >"$E2E_DIR/cmd.log" 2>&1 </dev/null)
    RC=$?
    OUT=$(cat "$E2E_DIR/cmd.log")
}
check "Pinlet.com lies beside Pinlet.exe" [ -f "$folder/Pinlet.com" ]
in_cmd --help
check_eq "cmd: Pinlet --help ends with 0" 0 "$RC"
check "cmd: and prints the help in the console" grep -q -- "--close" <<<"$OUT"
in_cmd --hide
check_eq "cmd: Pinlet --hide with no note ends with 1" 1 "$RC"
check "cmd: and says why in the console" grep -q "no note is running" <<<"$OUT"
in_cmd
check_eq "cmd: a plain Pinlet returns once the note is up (0)" 0 "$RC"
check "cmd: the note it started shows its information box" \
    e2e_wait_for_first box "$box_seconds" e2e_visible_window Pinlet
pid=$(xdotool getwindowpid "$box" 2>/dev/null)
E2E_PIDS="${E2E_PIDS:-} $pid"
check "and it is answered" e2e_accept_information_box "$pid" "$box_seconds"
check "cmd: the note has its window" e2e_wait_for_first note 20 copy_note_window "$pid"
check "cmd: the note is shown" e2e_wait_for 10 viewable "$note"
in_cmd --close
check_eq "cmd: Pinlet --close ends with 0 once the note has closed" 0 "$RC"
check "cmd: the note has ended" e2e_wait_for 20 e2e_exited "$pid"

# A close that cannot save keeps what the note holds in a rescue file in %LOCALAPPDATA%\Pinlet,
# which the close's message names.
rescues="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Pinlet"
start
pid=$E2E_PID
check "rescue: the note starts" e2e_accept_information_box "$pid" "$box_seconds" || said_by_note
check "rescue: the note has its window" e2e_wait_for_first note 20 copy_note_window "$pid"
check "rescue: the note takes the keys" copy_ready "$note" "会議は月曜 10:00"
# A folder where Pinlet.ini was: no save can write it.
rm -f "$ini"
mkdir "$ini"
xdotool key --delay 30 End type --delay 30 " kept"
check "rescue: the note holds what was typed" copy_ready "$note" "会議は月曜 10:00 kept"
said=$(cd / && timeout 60 wine "$folder/Pinlet.exe" --close 2>&1 >/dev/null)
check_eq "rescue: --close that cannot save ends with 4" 4 "$?"
rescue=$(grep -l -F "$(wine_path "$ini")" "$rescues"/Pinlet-rescue-*.ini 2>/dev/null | head -1)
check "rescue: a rescue file in %LOCALAPPDATA%\\Pinlet names the settings file" [ -n "$rescue" ]
check "rescue: it holds every typed key" ini_memo_is "$rescue" "会議は月曜 10:00 kept"
names_the_rescue() { [ -n "$rescue" ] && grep -qF "$(basename "$rescue")" <<<"$said"; }
check "rescue: the close's message names it" names_the_rescue
check "rescue: the close's box is answered" e2e_accept_message_box "$pid" "$box_seconds"
rmdir "$ini"
run --close
check_eq "rescue: once the file can be written, --close ends with 0" 0 "$RC"
check "rescue: the note ends" e2e_wait_for 20 e2e_exited "$pid"
# The prefix outlives the run: its rescue file goes with it.
[ -z "$rescue" ] || rm -f "$rescue"

e2e_finish
