#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts and commands on a machine with several accounts: two users made by the test, each with a
# home and a runtime folder of its own. Who may hold a note's lock, what a start believes of a
# lock file it finds (another user's, unreadable, a FIFO, naming a socket nobody serves), one note
# per settings file through a read-only bind mount, a fresh account, odd XDG_CONFIG_HOME and
# HOME, no display, parallel and racing commands, a stopped note, and the modes of the files the
# note makes. Needs root (useradd, mount): as anyone else it is skipped (exit 77).
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the test makes users of its own, which needs root"
    exit 77
fi
e2e_setup || exit 1

owner="pinlet-o-$$"
other="pinlet-x-$$"
finish() {
    local p
    for p in ${E2E_PIDS:-}; do kill -CONT "$p" 2>/dev/null; kill -KILL "$p" 2>/dev/null; done
    for p in $(notes_of "$owner") $(notes_of "$other"); do kill -KILL "$p" 2>/dev/null; done
    mountpoint -q "$E2E_DIR/bound" && umount -l "$E2E_DIR/bound"
    # Whatever the two users still run (a lock holder's flock and its child) ends with them: it
    # would keep CTest waiting on the output it inherited.
    for u in "$owner" "$other"; do pkill -KILL -u "$u" 2>/dev/null; done
    for u in "$owner" "$other"; do id "$u" >/dev/null 2>&1 && userdel "$u"; done
    e2e_teardown
}
trap finish EXIT
chmod 711 "$E2E_DIR"
# Homes as useradd -m makes them: others may enter and list them (0755).
for u in "$owner" "$other"; do
    useradd --create-home --home-dir "$E2E_DIR/$u" --shell /usr/sbin/nologin "$u"
    chmod 755 "$E2E_DIR/$u"
    install -d -m 700 -o "$u" -g "$u" "$E2E_DIR/run-$u"
    xhost "+SI:localuser:$u" >/dev/null
done

# as USER [VAR=VALUE...] COMMAND...: COMMAND run as USER in a clean environment of that user's.
as() {
    local u=$1
    shift
    setpriv "--reuid=$u" "--regid=$u" --init-groups env -i "HOME=$E2E_DIR/$u" "USER=$u" \
        "DISPLAY=$DISPLAY" "XDG_RUNTIME_DIR=$E2E_DIR/run-$u" "LANG=${LANG:-C.UTF-8}" \
        PATH=/usr/bin:/bin PINLET_NO_START_BOX=1 "$@"
}
# run USER [VAR=VALUE...] PROGRAM [ARGS...]: sets RC, OUT (both streams) and SECONDS_TAKEN.
run() {
    local started=${EPOCHREALTIME//[!0-9]/}
    OUT=$(cd / && as "$@" 2>&1 </dev/null)
    RC=$?
    SECONDS_TAKEN=$(((${EPOCHREALTIME//[!0-9]/} - started) / 100000))
    SECONDS_TAKEN="$((SECONDS_TAKEN / 10)).$((SECONDS_TAKEN % 10))"
}
# Program ids of every copy of the program a user runs.
notes_of() {
    local p uid
    uid=$(id -u "$1" 2>/dev/null) || return 0
    for p in /proc/[0-9]*; do
        [ "$(stat -c %u "$p" 2>/dev/null)" = "$uid" ] || continue
        [[ $(readlink "$p/exe" 2>/dev/null) == */Pinlet ]] && echo "${p#/proc/}"
    done
}
count_notes() { notes_of "$1" | wc -l; }
one_note() { [ "$(count_notes "$1")" -eq 1 ]; }
# Ends every note of USER and waits till they are gone.
end_notes() {
    local p
    for p in $(notes_of "$1"); do kill -KILL "$p"; done
    e2e_wait_for 10 e2e_output_is 0 count_notes "$1"
}
# took_at_most SECONDS: the last run took no longer.
took_at_most() { awk -v t="$SECONDS_TAKEN" -v m="$1" 'BEGIN { exit !(t <= m) }'; }

# The owner's portable copy in the owner's home, which other users may enter.
portable="$E2E_DIR/$owner/pinlet"
as_owner_copy() { install -d -o "$owner" -g "$owner" "$1" && install -o "$owner" -g "$owner" "$E2E_PINLET" "$1/Pinlet"; }
as_owner_copy "$portable"
lock="$portable/Pinlet.ini.lock"

# --- The files the note makes are the owner's alone -------------------------------------------
run "$owner" "$portable/Pinlet" --show
check_eq "owner: --show starts the note (0)" 0 "$RC"
check "owner: one note runs" e2e_wait_for 5 one_note "$owner"
check_eq "file modes: the lock file is the owner's alone" 600 "$(stat -c %a "$lock")"
check "owner: its information box came" e2e_accept_information_box "$(notes_of "$owner")"
# Something to save: a new place.
note=$(e2e_windows Form1 "$(notes_of "$owner")" | head -1)
xdotool windowmove "$note" 420 330
e2e_wait_for 5 e2e_output_is "420 330" e2e_place "$note"
run "$owner" "$portable/Pinlet" --close
check_eq "owner: --close (0)" 0 "$RC"
check_eq "file modes: the settings file the note made is the owner's alone" 600 \
    "$(stat -c %a "$portable/Pinlet.ini")"

# --- Another user's shared lock on a lock file left readable (an earlier version's 0644) --------
chmod 644 "$lock"
as "$other" flock -s "$lock" sleep 600 </dev/null >/dev/null 2>&1 &
e2e_wait_for 5 bash -c "grep -q \"FLOCK.*READ.*:$(stat -c %i "$lock") \" /proc/locks"
run "$owner" "$portable/Pinlet" --hide
check_eq "another user's shared lock: --hide finds no note of the owner's (1)" 1 "$RC"
run "$owner" "$portable/Pinlet" --show
check_eq "another user's shared lock: --show starts the owner's note (0)" 0 "$RC"
check "another user's shared lock: the start says what it found" \
    grep -q "another user's program" <<<"$OUT$(cat "$E2E_DIR/$owner/.local/state/Pinlet/note-warnings.log" 2>/dev/null)"
check "another user's shared lock: one note runs" e2e_wait_for 5 one_note "$owner"
run "$owner" "$portable/Pinlet" --hide
check_eq "another user's shared lock: then --hide reaches it (0)" 0 "$RC"
check_eq "another user's shared lock: the new lock file is the owner's alone" 600 "$(stat -c %a "$lock")"
# The holder's sleep ends, and with it flock and its lock.
pkill -KILL -u "$other" -x sleep

# --- Another user runs the owner's portable copy -------------------------------------------------
run "$other" "$portable/Pinlet" --show
check "another user's run: cannot read the owner's memo" e2e_not as "$other" cat "$portable/Pinlet.ini"
run "$owner" "$portable/Pinlet" --show
check_eq "another user's run: the owner's --show still reaches the owner's note (0)" 0 "$RC"
check "another user's run: one note of the owner's runs" one_note "$owner"
end_notes "$other"
run "$owner" "$portable/Pinlet" --close
check_eq "another user's run: the owner's --close (0)" 0 "$RC"

# --- A stale lock file the note cannot write, naming a socket nobody serves ----------------------
printf 'socket %s/gone.socket\n' "$E2E_DIR/run-$owner" >"$lock"
chown root:root "$lock"
chmod 644 "$lock"
run "$owner" "$portable/Pinlet" --show
check_eq "stale read-only lock file: --show starts the note (0)" 0 "$RC"
check "stale read-only lock file: took its time to start only" took_at_most 10
run "$owner" "$portable/Pinlet" --hide
check_eq "stale read-only lock file: --hide reaches the note (0)" 0 "$RC"
run "$owner" "$portable/Pinlet" --close
check_eq "stale read-only lock file: --close (0)" 0 "$RC"

# --- A FIFO in the lock file's place never holds a command up ------------------------------------
rm -f "$lock"
as "$owner" mkfifo "$lock"
for option in --hide --close; do
    run "$owner" timeout 10 "$portable/Pinlet" "$option"
    check_eq "FIFO lock file: $option finds no note (1)" 1 "$RC"
done
run "$owner" timeout 15 "$portable/Pinlet" --show
check_eq "FIFO lock file: --show starts the note (0)" 0 "$RC"
check "FIFO lock file: replaced by a plain file" [ -f "$lock" ]
run "$owner" "$portable/Pinlet" --close
check_eq "FIFO lock file: --close (0)" 0 "$RC"

# --- A lock file made unreadable, then a start with no runtime folder ---------------------------
chmod 000 "$lock"
run "$owner" "$portable/Pinlet" --show
check_eq "lock file 000: --show starts the note (0)" 0 "$RC"
run "$owner" XDG_RUNTIME_DIR= timeout 20 "$portable/Pinlet"
check_eq "lock file 000: a plain start without a runtime folder hands over (0)" 0 "$RC"
check "lock file 000: one note runs" one_note "$owner"
run "$owner" "$portable/Pinlet" --close
check_eq "lock file 000: --close (0)" 0 "$RC"

# --- A read-only bind mount of the folder, started first ---------------------------------------
fresh="$E2E_DIR/$owner/fresh"
bound="$E2E_DIR/bound"
as_owner_copy "$fresh"
# A portable folder: its settings file is there, its lock file is not yet.
install -m 600 -o "$owner" -g "$owner" "$portable/Pinlet.ini" "$fresh/Pinlet.ini"
mkdir "$bound"
if mount --bind -o ro "$fresh" "$bound" && mount -o remount,bind,ro "$bound"; then
    run "$owner" "$bound/Pinlet" --show
    check_eq "read-only bind mount: --show through it starts the note (0)" 0 "$RC"
    run "$owner" timeout 20 "$fresh/Pinlet"
    check_eq "read-only bind mount: a plain start from the folder itself hands over (0)" 0 "$RC"
    check "read-only bind mount: one note runs" one_note "$owner"
    run "$owner" "$fresh/Pinlet" --close
    check_eq "read-only bind mount: --close from the folder closes it (0)" 0 "$RC"
    check "read-only bind mount: no note is left" e2e_wait_for 10 e2e_output_is 0 count_notes "$owner"
    umount "$bound"
else
    check "read-only bind mount: mounted" false
fi
end_notes "$owner"

# --- A fresh account with a program it cannot write beside ---------------------------------------
shared="$E2E_DIR/shared"
e2e_copy_program "$shared"
chmod 755 "$shared"
rm -rf "$E2E_DIR/$other/.config"
for option in --hide --close; do
    run "$other" "$shared/Pinlet" "$option"
    check_eq "fresh account: $option with no note (1)" 1 "$RC"
done
run "$other" "$shared/Pinlet" --toggle
check_eq "fresh account: --toggle starts the note (0)" 0 "$RC"
check_eq "fresh account: its settings folder is the user's alone" 700 \
    "$(stat -c %a "$E2E_DIR/$other/.config/Pinlet")"
run "$other" "$shared/Pinlet" --close
check_eq "fresh account: --close (0)" 0 "$RC"
rm -rf "$E2E_DIR/$other/.config"
run "$other" "$shared/Pinlet" --show
check_eq "fresh account: --show starts the note (0)" 0 "$RC"
run "$other" "$shared/Pinlet" --close
check_eq "fresh account: --close after --show (0)" 0 "$RC"

# --- Odd XDG_CONFIG_HOME and HOME --------------------------------------------------------------
run "$other" XDG_CONFIG_HOME=relative "$shared/Pinlet" --help
check "relative XDG_CONFIG_HOME is ignored" \
    grep -qxF "Settings file: $E2E_DIR/$other/.config/Pinlet/Pinlet.ini" <<<"$OUT"
OUT=$(cd / && setpriv "--reuid=$other" "--regid=$other" --init-groups env -i PATH=/usr/bin:/bin \
    "$shared/Pinlet" --help 2>&1)
check "no HOME: the account's home folder" \
    grep -qxF "Settings file: $E2E_DIR/$other/.config/Pinlet/Pinlet.ini" <<<"$OUT"
run "$other" XDG_CONFIG_HOME=/proc/pinlet-nowhere timeout 20 "$shared/Pinlet"
check_eq "a configuration folder that cannot be made: the start ends with 5" 5 "$RC"
check "and says why" grep -q "cannot make the settings folder" <<<"$OUT"
check_eq "and no note runs unguarded" 0 "$(count_notes "$other")"

# --- No display ------------------------------------------------------------------------------
run "$owner" DISPLAY= timeout 20 "$portable/Pinlet"
check_eq "no display, no note: a plain start ends with 5" 5 "$RC"
check "no display, no note: and says why" grep -q "display" <<<"$OUT"
run "$owner" "$portable/Pinlet" --show
run "$owner" DISPLAY= timeout 20 "$portable/Pinlet"
check_eq "no display, a note running: a plain start hands over (0)" 0 "$RC"
run "$owner" timeout 20 "$portable/Pinlet" -display :99
check_eq "a display that is not there, a note running: hands over (0)" 0 "$RC"
run "$owner" "$portable/Pinlet" --close

# --- Ten --show at once, with no note running ---------------------------------------------------
for try in 1 2 3; do
    starts=()
    for i in $(seq 1 10); do
        (run "$owner" "$portable/Pinlet" --show && echo "$RC" >"$E2E_DIR/parallel-$i") &
        starts+=($!)
    done
    wait "${starts[@]}"
    codes=$(cat "$E2E_DIR"/parallel-* | sort | uniq -c | awk '{ print $2 "x" $1 }' | xargs)
    check_eq "ten --show at once, try $try: every one ends with 0" "0x10" "$codes"
    check "ten --show at once, try $try: one note runs" e2e_wait_for 5 one_note "$owner"
    rm -f "$E2E_DIR"/parallel-*
    run "$owner" "$portable/Pinlet" --close
done

# --- A close racing a show --------------------------------------------------------------------
run "$owner" "$portable/Pinlet" --show
for try in 1 2 3 4 5; do
    (run "$owner" "$portable/Pinlet" --close && echo "$RC" >"$E2E_DIR/race-close") &
    closing=$!
    run "$owner" "$portable/Pinlet" --show
    wait "$closing"
    check_eq "a close racing a show, try $try: the show ends with 0" 0 "$RC"
    check_eq "a close racing a show, try $try: the close ends with 0" 0 "$(cat "$E2E_DIR/race-close")"
    # Either order: the show reached the note before the close, or started a new one after.
    run "$owner" "$portable/Pinlet" --show
    check_eq "a close racing a show, try $try: a note answers afterwards (0)" 0 "$RC"
done
run "$owner" "$portable/Pinlet" --close

# --- A stopped note: every command ends in bounded time ------------------------------------------
run "$owner" "$portable/Pinlet" --show
pid=$(notes_of "$owner")
kill -STOP "$pid"
for option in --hide --show --close ""; do
    run "$owner" timeout 20 "$portable/Pinlet" ${option:+"$option"}
    check_eq "stopped note: '${option:-a plain start}' ends with 3" 3 "$RC"
    check "stopped note: '${option:-a plain start}' within 4 s (took $SECONDS_TAKEN s)" took_at_most 4
done
check "stopped note: the message says the command may still be carried out" \
    grep -q "may carry it out later" <<<"$OUT"
kill -CONT "$pid"
run "$owner" "$portable/Pinlet" --close
check "stopped note, going again: it ends" e2e_wait_for 10 e2e_exited "$pid"

e2e_finish
