#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line with two folders, the second start from a folder whose note runs, and a start
# after a note was killed (its lock and socket left behind); one note per settings file however
# it is reached (a bind mount, another or no runtime folder, folder names that decode alike), a
# note killed in a PID namespace, a long runtime folder, an empty lock file, --close on a full
# disk and --toggle with no display.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
# Mounts of the test's own (root only, as in CI) go before the folders under them.
cleanup() {
    local p
    for p in ${E2E_PIDS:-}; do kill -KILL "$p" 2>/dev/null; done
    for p in ${E2E_PIDS:-}; do e2e_wait_for 5 e2e_exited "$p"; done
    for p in "$E2E_DIR/bound" "$E2E_DIR/disk" "$E2E_DIR/full-runtime"; do mountpoint -q "$p" && umount -l "$p"; done
    e2e_teardown
}
trap cleanup EXIT
# A runtime folder of the test's own, so that the channel is the test's alone.
export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
# And a state folder, where the note of a close that cannot save keeps its rescue file.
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
# Program ids of the copies running from FOLDER (by the program file they run, whatever bytes
# its folder's name is made of).
copies() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$1/Pinlet" ] && echo "${p#/proc/}"
    done
}
# A note holds the lock on that settings file.
held() { ! flock -n "$1/Pinlet.ini.lock" true; }
viewable() { e2e_is_viewable "$1"; }
hidden() { ! e2e_is_viewable "$1"; }

run "$a" --help
check_eq "--help ends with 0" 0 "$RC"
check "--help lists the options and exit codes" bash -c \
    'for w in --show --hide --toggle --close "Exit codes"; do grep -q -e "$w" <<<"$1" || exit 1; done' _ "$OUT"
run "$a" --frobnicate
check_eq "an unknown option ends with 2" 2 "$RC"

# A start from the desktop's menu or a file manager, whose error stream nobody reads, says why in
# a box as well, and ends once it is closed; one typed in a terminal says it there alone.
# box_start COMMAND...: started as the desktop would, without PINLET_NO_START_BOX and with its
# error stream in a file; sets BOX_PID.
box_start() {
    (cd / && exec env -u PINLET_NO_START_BOX "$@" >"$E2E_DIR/box.log" 2>&1) &
    BOX_PID=$!
}
box_start "$a/Pinlet" --frobnicate
check "an unknown option from the desktop: a box says why" e2e_accept_message_box "$BOX_PID"
wait "$BOX_PID"
check_eq "and it ends with 2 once the box is closed" 2 "$?"
OUT=$(cd / && env -u PINLET_NO_START_BOX timeout 20 script -qec "$a/Pinlet --frobnicate" /dev/null)
check_eq "an unknown option typed in a terminal: no box, it ends with 2" 2 "$?"
check "and says why there" grep -q "frobnicate" <<<"$OUT"
# A copy installed for all users whose configuration folder cannot be made.
installed="$E2E_DIR/installed"
e2e_copy_program "$installed"
chmod 555 "$installed"
box_start env XDG_CONFIG_HOME=/proc/pinlet-nowhere "${E2E_AS_USER[@]}" "$installed/Pinlet"
check "a start that cannot make its settings folder: a box says why" \
    e2e_accept_message_box "$BOX_PID"
wait "$BOX_PID"
check_eq "and it ends with 5 once the box is closed" 5 "$?"
check "and says why on its error stream too" grep -q "cannot make the settings folder" "$E2E_DIR/box.log"
# --show starts the note as a program of its own, which fails the same way: the command says why,
# in one box, its own.
box_start env XDG_CONFIG_HOME=/proc/pinlet-nowhere "${E2E_AS_USER[@]}" "$installed/Pinlet" --show
check "--show whose note cannot start: a box says why" e2e_accept_message_box "$BOX_PID"
wait "$BOX_PID"
check_eq "and it ends with 5 once the box is closed" 5 "$?"
check "and no other box shows" e2e_not e2e_prints e2e_visible_window Pinlet
chmod 755 "$installed"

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
# One search can miss a window while another (the box just closed) is being destroyed: wait for it.
note_window() { e2e_windows Form1 "$1" | head -1; }
check "the note of a has its window" e2e_wait_for_first note_a 5 note_window "$pid_a"
[ -n "$note_a" ] || { e2e_log "no window for the note of a"; exit 1; }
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
check "--close returns once the note of a has ended (its lock is free)" e2e_not held "$a"
check "--close ends the note of a" e2e_wait_for 10 e2e_exited "$pid_a"
check "it saved its settings" [ -s "$a/Pinlet.ini" ]
check "b runs on" kill -0 "$pid_b"

# A note killed leaves its lock and socket; the next start is not stopped by them.
kill -KILL "$pid_b"
e2e_wait_for 5 e2e_exited "$pid_b"
check "the killed note left its lock file behind" [ -e "$b/Pinlet.ini.lock" ]
run "$b" --hide
check_eq "--hide after the kill finds no note (1)" 1 "$RC"
# An empty lock file holds nothing up either.
: >"$b/Pinlet.ini.lock"
run "$b" --hide
check_eq "--hide with an empty lock file finds no note (1)" 1 "$RC"
check "a new note of b starts" e2e_start_note "$b"
# The channel is the user's alone.
check "its socket is there" bash -c "ls '$XDG_RUNTIME_DIR' | grep -q '\.socket\$'"
check_eq "and no one else may open it" "" \
    "$(find "$XDG_RUNTIME_DIR" -name '*.socket' -perm /077 2>/dev/null)"
run "$b" --close
check_eq "and its --close works (0)" 0 "$RC"
check "it ends" e2e_wait_for 10 e2e_exited "$E2E_PID"

# --- One note per settings file, however it is reached -----------------------------------------
# The lock file deleted under a running note, and a start before the note has taken its lock
# again (the note held up, as on a busy machine): one note runs on soon after, the newer (every
# later start and command finds it), and what was typed into either is in the file.
h="$E2E_DIR/h"
e2e_copy_program "$h"
e2e_start_note "$h" || { e2e_log "the note of h did not start"; exit 1; }
pid_older=$E2E_PID
e2e_focus "$E2E_NOTE"
xdotool key ctrl+a
xdotool type --delay 20 "older"
kill -STOP "$pid_older"
rm "$h/Pinlet.ini.lock"
check "lock file deleted, a start meanwhile: it is a note" e2e_start_note "$h" \
    env QT_LOGGING_RULES=pinlet.settings.debug=true
pid_newer=$E2E_PID
kill -CONT "$pid_older"
note_newer=$E2E_NOTE
check "the older note ends" e2e_wait_for 10 e2e_exited "$pid_older"
check "having saved what was typed into it" e2e_wait_for 10 e2e_output_is older \
    e2e_value "$h/Pinlet.ini" edit text
check "the newer runs on" kill -0 "$pid_newer"
check "and takes what the older saved" e2e_wait_for 10 \
    grep -q "taking a change on disk" "$h/stderr.log"
e2e_focus "$note_newer"
xdotool key End
xdotool type --delay 20 " newer"
run "$h" --close
check_eq "the command line reaches the newer note (0)" 0 "$RC"
check_eq "every key typed into either is in the file" "older newer" \
    "$(e2e_value "$h/Pinlet.ini" edit text)"


# The same folder through a bind mount, from shells with another runtime folder and with none.
c="$E2E_DIR/c"
bound="$E2E_DIR/bound"
e2e_copy_program "$c"
mkdir "$bound" "$E2E_DIR/cache"
mkdir -m 700 "$E2E_DIR/runtime2"
if [ "$(id -u)" -eq 0 ] && mount --bind "$c" "$bound"; then
    e2e_start_note "$c" || { e2e_log "the note of c did not start"; exit 1; }
    pid_c=$E2E_PID
    note_c=$E2E_NOTE
    OUT=$(cd / && XDG_RUNTIME_DIR="$E2E_DIR/runtime2" "$bound/Pinlet" --hide 2>&1)
    RC=$?
    check_eq "bind mount, another runtime folder: --hide reaches the note (0)" 0 "$RC"
    check "and hides it" e2e_wait_for 5 hidden "$note_c"
    OUT=$(cd / && env -u XDG_RUNTIME_DIR XDG_CACHE_HOME="$E2E_DIR/cache" TMPDIR="$E2E_DIR" \
        "$bound/Pinlet" 2>&1)
    RC=$?
    check_eq "bind mount, no runtime folder: a plain start brings the note up (0)" 0 "$RC"
    check "and shows it" e2e_wait_for 5 viewable "$note_c"
    check_eq "no second note runs on the file" "$pid_c" "$(copies "$c")$(copies "$bound")"
    run "$bound" --close
    check_eq "bind mount: --close closes the note (0)" 0 "$RC"
    umount "$bound"
else
    e2e_log "SKIP: the bind mount needs root"
fi

# Two folders whose names are not UTF-8 and decode alike ("メモ" and "自宅" in CP932): two notes.
memo="$E2E_DIR/"$'\x83\x81\x83\x82'
home="$E2E_DIR/"$'\x8e\xa9\x91\xee'
e2e_copy_program "$memo"
e2e_copy_program "$home"
e2e_start_note "$memo" || { e2e_log "the note of the first CP932 folder did not start"; exit 1; }
pid_memo=$E2E_PID
run "$home" --show
check_eq "CP932 names: --show from the second folder starts its own note (0)" 0 "$RC"
pid_home=$(copies "$home")
E2E_PIDS="${E2E_PIDS:-} $pid_home"
check "CP932 names: a note of its own runs" [ -n "$pid_home" ]
check "CP932 names: its information box came" e2e_accept_information_box "$pid_home"
check "CP932 names: the first note runs on" kill -0 "$pid_memo"
run "$home" --close
check_eq "CP932 names: --close from the second closes its note (0)" 0 "$RC"
check "CP932 names: the first note still runs" kill -0 "$pid_memo"
run "$memo" --close
check_eq "CP932 names: --close from the first closes it (0)" 0 "$RC"

# A note killed in a PID namespace (as sandboxes run programs): the next start is not held up.
f="$E2E_DIR/f"
e2e_copy_program "$f"
e2e_start "$f" unshare --pid --fork
check "PID namespace: the note holds its lock" e2e_wait_for 15 held "$f"
kill -KILL "$(copies "$f")"
check "PID namespace: its lock dies with it" e2e_wait_for 5 e2e_not held "$f"
check "PID namespace: the next start is the note" e2e_start_note "$f"
run "$f" --close
check_eq "PID namespace: and its --close works (0)" 0 "$RC"

# A runtime folder too long for a socket's address.
long="$E2E_DIR/runtime-long/$(printf 'a-long-folder-name-%02d/' 1 2 3 4 5 6)"
mkdir -p "$long"
chmod 700 "$long"
with_long() { XDG_RUNTIME_DIR="$long" TMPDIR="$E2E_DIR" "$@"; }
check "long runtime folder: the note starts" e2e_start_note "$f" env XDG_RUNTIME_DIR="$long" \
    TMPDIR="$E2E_DIR"
note_f=$E2E_NOTE
OUT=$(cd / && with_long "$f/Pinlet" --hide 2>&1)
RC=$?
check_eq "long runtime folder: --hide reaches it (0)" 0 "$RC"
check "long runtime folder: and hides it" e2e_wait_for 5 hidden "$note_f"
OUT=$(cd / && with_long "$f/Pinlet" --close 2>&1)
RC=$?
check_eq "long runtime folder: --close (0)" 0 "$RC"

# --close on a full disk: its own code and the reason; the note stays with its box.
disk="$E2E_DIR/disk"
if [ "$(id -u)" -eq 0 ] && mkdir -p "$disk" &&
    mount -t tmpfs -o size=$((2 * $(stat -c %s "$E2E_PINLET") / 1024 + 512))k tmpfs "$disk"; then
    g="$disk/note"
    e2e_copy_program "$g"
    e2e_start_note "$g" || { e2e_log "the note on the small disk did not start"; exit 1; }
    pid_g=$E2E_PID
    note_g=$E2E_NOTE
    dd if=/dev/zero of="$disk/fill" bs=4096 >/dev/null 2>&1
    # Something to save: a new place.
    xdotool windowmove "$note_g" 420 330
    e2e_wait_for 5 e2e_output_is "420 330" e2e_place "$note_g"
    run "$g" --close
    check_eq "full disk: --close ends with 4" 4 "$RC"
    check "full disk: and says why" grep -q "に書き込めません" <<<"$OUT"
    check "full disk: the note stays, with its box" e2e_accept_message_box "$pid_g"
    check "full disk: still running" kill -0 "$pid_g"
    rm "$disk/fill"
    run "$g" --close
    check_eq "full disk: with room again --close ends with 0" 0 "$RC"
    check "full disk: the note has ended" e2e_not held "$g"
    check_eq "full disk: its place saved" 420 "$(e2e_value "$g/Pinlet.ini" form left)"
else
    e2e_log "SKIP: the full disk needs root to mount a small file system"
fi

# A full runtime folder: the note runs and says so; later starts are told so at once (3).
full_runtime="$E2E_DIR/full-runtime"
if [ "$(id -u)" -eq 0 ] && mkdir "$full_runtime" &&
    mount -t tmpfs -o size=64k,nr_inodes=16,mode=0700 tmpfs "$full_runtime"; then
    dd if=/dev/zero of="$full_runtime/fill" bs=4096 >/dev/null 2>&1
    for i in $(seq 1 16); do : >"$full_runtime/$i" 2>/dev/null; done
    check "full runtime folder: the note starts" e2e_start_note "$f" env XDG_RUNTIME_DIR="$full_runtime"
    pid_f=$E2E_PID
    check "full runtime folder: it says the folder is full" grep -q "is full" "$f/stderr.log"
    OUT=$(cd / && XDG_RUNTIME_DIR="$full_runtime" "$f/Pinlet" --hide 2>&1)
    RC=$?
    check_eq "full runtime folder: --hide ends with 3" 3 "$RC"
    check "full runtime folder: and names the full folder" grep -q "is full" <<<"$OUT"
    OUT=$(cd / && XDG_RUNTIME_DIR="$full_runtime" "$f/Pinlet" 2>&1)
    RC=$?
    check_eq "full runtime folder: a plain second start ends with 3" 3 "$RC"
    check "full runtime folder: and says no second note is started" grep -q "no second note" <<<"$OUT"
    check_eq "full runtime folder: one note runs" "$pid_f" "$(copies "$f")"
    e2e_close_window "$E2E_NOTE"
    check "full runtime folder: the note closes" e2e_wait_for 10 e2e_exited "$pid_f"
    umount "$full_runtime"
else
    e2e_log "SKIP: the full runtime folder needs root to mount a small file system"
fi

# --toggle where the note cannot start (no display): not 0, and the note's first error line.
OUT=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY "$f/Pinlet" --toggle 2>&1)
RC=$?
check_eq "no display: --toggle ends with 5" 5 "$RC"
check "no display: it prints why" grep -q "display" <<<"$OUT"
check_eq "no display: no note runs" "" "$(copies "$f")"

e2e_finish
