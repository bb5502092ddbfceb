#!/usr/bin/env bash
# The command line with two folders, the second start from a folder whose note runs, and a start
# after a note was killed (its lock and socket left behind).
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
# A runtime folder of the test's own, so that the channel is the test's alone.
export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

a="$E2E_DIR/a"
b="$E2E_DIR/b"
e2e_copy_program "$a"
e2e_copy_program "$b"

# run FOLDER ARGS...: the command line of the copy in FOLDER; sets RC and OUT (both streams).
run() {
    local folder=$1
    shift
    OUT=$(cd / && "$folder/Pinlet" "$@" 2>&1)
    RC=$?
}
# Program ids of the copies running from FOLDER.
copies() { pgrep -f -x "$1/Pinlet" | sort; }
viewable() { e2e_is_viewable "$1"; }
hidden() { ! e2e_is_viewable "$1"; }

run "$a" --help
check_eq "--help ends with 0" 0 "$RC"
check "--help lists the options and exit codes" bash -c \
    'for w in --show --hide --toggle --close "Exit codes"; do grep -q -e "$w" <<<"$1" || exit 1; done' _ "$OUT"
run "$a" --frobnicate
check_eq "an unknown option ends with 2" 2 "$RC"

# No note running from a: --hide and --close do nothing and say so.
for option in --hide --close; do
    run "$a" "$option"
    check_eq "$option without a note ends with 1" 1 "$RC"
    check "$option without a note says so" grep -q "no note is running" <<<"$OUT"
done
check_eq "and starts nothing" "" "$(copies "$a")"

# --show with no note running starts one.
run "$a" --show
check_eq "--show without a note ends with 0" 0 "$RC"
check "--show started the note of a" e2e_wait_for 10 e2e_prints copies "$a"
pid_a=$(copies "$a")
E2E_PIDS="${E2E_PIDS:-} $pid_a"
check "its information box came" e2e_accept_information_box "$pid_a"
note_a=$(e2e_windows Form1 "$pid_a" | head -1)
check "the note of a is shown" viewable "$note_a"

e2e_start_note "$b" || { e2e_log "the note of b did not start"; exit 1; }
pid_b=$E2E_PID
note_b=$E2E_NOTE

# Each folder's command line acts on its own note only.
run "$a" --toggle
check_eq "--toggle ends with 0" 0 "$RC"
check "--toggle hides the note of a" e2e_wait_for 5 hidden "$note_a"
check "and leaves b shown" viewable "$note_b"
run "$b" --hide
check "--hide from b hides b" e2e_wait_for 5 hidden "$note_b"
run "$a" --show
check "--show from a shows a again" e2e_wait_for 5 viewable "$note_a"
check "b stays hidden" hidden "$note_b"
run "$b" --toggle
check "--toggle from b shows b" e2e_wait_for 5 viewable "$note_b"

# A plain second start from a brings up a's note and ends; no second copy runs.
run "$b" --hide
e2e_wait_for 5 hidden "$note_b"
xdotool windowactivate --sync "$note_b" 2>/dev/null
run "$a" --hide
e2e_wait_for 5 hidden "$note_a"
run "$a"
check_eq "a second start ends with 0" 0 "$RC"
check "and brings up the running note" e2e_wait_for 5 viewable "$note_a"
check "active" e2e_wait_for 5 e2e_is_active "$note_a"
check_eq "one copy runs from a" "$pid_a" "$(copies "$a")"

# --close ends a's note, which saves; b runs on.
run "$a" --close
check_eq "--close ends with 0" 0 "$RC"
check "--close ends the note of a" e2e_wait_for 10 e2e_exited "$pid_a"
check "it saved its settings" [ -s "$a/Pinlet.ini" ]
check "b runs on" kill -0 "$pid_b"

# A note killed leaves its lock and socket; the next start is not stopped by them.
kill -KILL "$pid_b"
e2e_wait_for 5 e2e_exited "$pid_b"
check "the killed note left its lock behind" bash -c "ls '$XDG_RUNTIME_DIR' | grep -q '\\.lock\$'"
run "$b" --hide
check_eq "--hide after the kill finds no note (1)" 1 "$RC"
check "a new note of b starts" e2e_start_note "$b"
# The channel is the user's alone.
check "its socket is there" bash -c "ls '$XDG_RUNTIME_DIR' | grep -q '\.socket\$'"
check_eq "and no one else may open it" "" \
    "$(find "$XDG_RUNTIME_DIR" -name '*.socket' -perm /077 2>/dev/null)"
run "$b" --close
check_eq "and its --close works (0)" 0 "$RC"
check "it ends" e2e_wait_for 10 e2e_exited "$E2E_PID"


e2e_finish
