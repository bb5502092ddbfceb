#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real screen reader's client, pyatspi on the system's Python, on a session bus of the test's
# own with the accessibility bus it starts: it finds the note by its name, reads its text and
# caret, and hears a typed character as a one-character insertion (not the whole line removed and
# put back).
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
e2e_setup || exit 1

# A session bus of our own; the accessibility bus and its registry are started on demand by it.
e2e_session_bus --system-services || exit 1
e2e_screen_reader_on || exit 1

E2E_NOTE_DIR="$E2E_DIR/note"
e2e_copy_program "$E2E_NOTE_DIR"
printf '[edit]\ntext=memo\n' >"$E2E_NOTE_DIR/Pinlet.ini"

client="$E2E_DIR/client"
mkdir -p "$client"
/usr/bin/python3 "$here/atspi_client.py" "$client" >"$client/log" 2>&1 &
client_pid=$!
E2E_PIDS="$E2E_PIDS $client_pid"
e2e_wait_for 20 test -e "$client/listening" || { e2e_log "the client did not start"; cat "$client/log" >&2; exit 1; }

e2e_start_note "$E2E_NOTE_DIR" || exit 1
read -r x y w _ < <(e2e_geometry "$E2E_NOTE")
# The caret after "memo": a click past the end of the text.
xdotool mousemove $((x + w - 5)) $((y + 10)) click 1
touch "$client/go"
e2e_wait_for 30 test -e "$client/ready" || { e2e_log "the client did not find the note"; cat "$client/log" >&2; }

field() { /usr/bin/python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())[sys.argv[2]])' "$1" "$2"; }
check_eq "the note is found by its name" "Pinlet" "$(field "$client/ready" frame)"
check "it says what it is" test -n "$(field "$client/ready" description)"
check "its edit has a name" test -n "$(field "$client/ready" name)"
check_eq "the client reads the text" "memo" "$(field "$client/ready" text)"
check_eq "and the caret after it" "4" "$(field "$client/ready" caret)"

xdotool type "x"
e2e_wait_for 60 test -e "$client/heard"
e2e_wait_for 10 e2e_exited "$client_pid"
e2e_log "heard: $(cat "$client/heard" 2>/dev/null)"
inserts=$(grep -c 'text-changed:insert' "$client/heard")
check_eq "one insertion is heard" "1" "$inserts"
check "of the one character typed, at the caret" \
    grep -q '"type": "object:text-changed:insert", "offset": 4, "length": 1, "text": "x"' "$client/heard"
check "nothing is heard removed" bash -c "! grep -q 'text-changed:delete' '$client/heard'"
check_eq "the caret moves once, after it" '{"type": "caret", "offset": 5}' \
    "$(grep '"caret"' "$client/heard")"

# Closed by the window manager, not with keys: Qt hands every key to the accessibility registry
# while a client listens and keeps a copy until the registry answers, and a program ended by a key
# leaves that copy behind (LeakSanitizer reports it, in Qt's own code).
e2e_close_window "$E2E_NOTE"
e2e_wait_for 30 e2e_exited "$E2E_PID"
check_eq "what was typed is saved" "memox" "$(e2e_value "$E2E_NOTE_DIR/Pinlet.ini" edit text)"

e2e_finish
