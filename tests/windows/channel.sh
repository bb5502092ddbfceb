#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The note's channel under wine. A lock file deleted under a running note while a start comes: one
# note runs on, with every key typed into either. Another program that holds the pipe's name
# first (a small MinGW program that makes the pipe, open to everyone, takes every connection and
# never answers): the note takes another name, says why in its log and in its lock file, and
# --hide, --show and --close still reach it. Other programs of the user's own that connect to the
# note's pipe and misbehave (pipe_neighbour.c: a crowd that never speaks, a flood without a line's
# end, connections made and dropped, a line and a hang-up, a line and no read): every start
# racing them is answered in time, the note rests afterwards and keeps no handles; starts closed
# in turn each end with 0.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64.zip' "portable zip"
zip=$PINLET_BINARY
# shellcheck source=tests/windows/copies.sh
source "$here/copies.sh"

holder="$E2E_DIR/pipe_holder.exe"
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$holder" "$here/pipe_holder.c" || exit 1
folder="$E2E_DIR/note"
copy_unpack "$zip" "$folder" || exit 1
lock="$folder/Pinlet.ini.lock"
# The pipe the lock file names ("socket NAME").
pipe=
published_pipe() { sed -n 's/^socket //p' "$lock" 2>/dev/null | tr -d '\r'; }
hidden() { ! e2e_is_viewable "$1"; }

# The note's own name, as it published it in a first run.
check "the note starts" copy_up "$folder"
check "it publishes its pipe in its lock file" e2e_wait_for_first pipe 20 published_pipe
copy_run "$folder" --close
check "and ends" e2e_wait_for 20 e2e_exited "$COPY_PID"
check "its pipe's name carries the user and the session" \
    bash -c '[[ $1 == '"'"'\\.\pipe\pinlet-S-1-'"'"'*-[0-9]*-* ]]' _ "$pipe"

# One note per settings file: the lock file deleted under a running note, and a start before the
# note has taken its lock again (the note held up, as on a busy machine). Soon one note runs, the
# newer (every later start and command finds it), and what was typed into either is in the file.
check "the older note starts" copy_up "$folder"
pid_older=$COPY_PID
check "it takes the keys" copy_ready "$COPY_NOTE" "文字テスト"
xdotool key ctrl+a type --delay 30 "older"
kill -STOP "$pid_older"
rm "$lock"
check "lock file deleted, a start meanwhile: it is a note" copy_up "$folder"
pid_newer=$COPY_PID note_newer=$COPY_NOTE
kill -CONT "$pid_older"
check "the older note ends" e2e_wait_for 20 e2e_exited "$pid_older"
check "having saved what was typed into it" e2e_wait_for 10 ini_memo_is "$folder/Pinlet.ini" older
check "the newer runs on" kill -0 "$pid_newer"
check "and takes what the older saved" copy_ready "$note_newer" older
xdotool key End type --delay 30 " newer"
copy_run "$folder" --close
check_eq "the command line reaches the newer note (0)" 0 "$RC"
check "the newer note ends" e2e_wait_for 20 e2e_exited "$pid_newer"
check "every key typed into either is in the file" ini_memo_is "$folder/Pinlet.ini" "older newer" ||
    e2e_log "the file holds: $(tr -d '\r' <"$folder/Pinlet.ini")"

# Another program of the user's own makes instances of the note's pipe beside the note's, takes
# the starts that reach them and never answers: a start speaks only to the program that holds the
# lock, and tries again until it reaches the note.
check "the note starts" copy_up "$folder"
pid=$COPY_PID
# The lock file, and with it the pipe's name, is another since the row above.
pipe_now=
check "it publishes its pipe" e2e_wait_for_first pipe_now 20 published_pipe
(cd / && exec wine "$holder" "$pipe_now" >"$E2E_DIR/beside.out" 2>"$E2E_DIR/beside.err") &
beside_pid=$!
E2E_PIDS="${E2E_PIDS:-} $beside_pid"
check "another program makes instances of its pipe" \
    e2e_wait_for 60 grep -q ready "$E2E_DIR/beside.out" || e2e_log "$(cat "$E2E_DIR/beside.err")"
for command in --hide --show --hide --show; do
    copy_run "$folder" "$command"
    check_eq "pipe shared with another program: $command ends with 0" 0 "$RC"
done
copy_run "$folder" --close
check_eq "pipe shared with another program: --close ends with 0" 0 "$RC"
check "and ends the note" e2e_wait_for 20 e2e_exited "$pid"
kill -KILL "$beside_pid" 2>/dev/null
wait "$beside_pid" 2>/dev/null

# Hostile neighbours: other programs of the user's own that connect to the note's pipe and
# misbehave (pipe_neighbour.c). Every start still reaches the note.
neighbour="$E2E_DIR/pipe_neighbour.exe"
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$neighbour" "$here/pipe_neighbour.c" || exit 1
# The note listens where the note before it did: the lock file names the pipe.
pipe=$pipe_now
# neighbour_start MODE COUNT: a neighbour at the note's pipe, in the background.
neighbour_start() {
    (cd / && exec wine "$neighbour" "$1" "$pipe" "$2" >"$E2E_DIR/neighbour.out" \
        2>"$E2E_DIR/neighbour.err") &
    neighbour_pid=$!
    E2E_PIDS="${E2E_PIDS:-} $neighbour_pid"
}
neighbour_stop() {
    kill -KILL "$neighbour_pid" 2>/dev/null
    wait "$neighbour_pid" 2>/dev/null
}

# A crowd that never says a word waits for the pipe before the note starts, and takes each
# instance the moment the note makes it, before the note waits on it; let go, it connects again
# as soon as an instance is free. It does not always come first: a few starts.
for start in 1 2 3; do
    neighbour_start silent 16
    check "start $start: a crowd waits for the note's pipe" \
        e2e_wait_for 60 grep -q waiting "$E2E_DIR/neighbour.out"
    check "start $start: the note starts amid the crowd" copy_up "$folder"
    pid=$COPY_PID
    copy_run "$folder" --toggle
    check_eq "start $start: amid the crowd, --toggle ends with 0" 0 "$RC"
    check "start $start: the crowd holds connections to the note" \
        grep -q connected "$E2E_DIR/neighbour.out"
    neighbour_stop
    copy_run "$folder" --show
    check_eq "start $start: the crowd gone, --show ends with 0" 0 "$RC"
    copy_run "$folder" --close
    check_eq "start $start: --close ends with 0" 0 "$RC"
    check "start $start: and ends the note" e2e_wait_for 20 e2e_exited "$pid" || kill -KILL "$pid"
done

# The other neighbours, one at a time, each while starts race it: every start is answered in
# time, and once they have gone the note rests, holds no more handles than before and has not
# grown by more than a little.
check "the note starts for its neighbours" copy_up "$folder"
pid=$COPY_PID
program=$(sed -n 's/^process //p' "$lock" | tr -d '\r')
handles() { (cd / && wine "$neighbour" handles "$program") | tr -d '\r'; }
resident() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
processor() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# At rest: a tick of the processor (10 ms) at most in a second.
at_rest() {
    local before
    before=$(processor)
    sleep 1
    (($(processor) - before <= 1))
}
# A round of each first: what the system keeps for the busiest moment (the wait threads of many
# connections at once) is there before the count.
for mode in flood churn hangup deaf; do
    (cd / && wine "$neighbour" "$mode" "$pipe" 200 >/dev/null 2>&1)
done
check "the note rests after a round of each" e2e_wait_for 30 at_rest
handles_before=$(handles) resident_before=$(resident)
for mode in flood churn hangup deaf; do
    neighbour_start "$mode" 1000000000
    check "$mode: the neighbour is at the pipe" \
        e2e_wait_for 60 grep -q ready "$E2E_DIR/neighbour.out"
    for command in --toggle --show; do
        copy_run "$folder" "$command"
        check_eq "$mode: $command ends with 0" 0 "$RC"
    done
    check "$mode: the neighbour was at it all along" kill -0 "$neighbour_pid"
    neighbour_stop
done
check "the note rests once its neighbours have gone" e2e_wait_for 30 at_rest
handles_after=$(handles) resident_after=$(resident)
e2e_log "the note's handles: $handles_before, then $handles_after; resident:" \
    "$resident_before kB, then $resident_after kB"
check "it holds no more handles than before" test "$handles_after" -le "$((handles_before + 8))"
check "it has grown by 16 MB at most" test "$resident_after" -le "$((resident_before + 16384))"
copy_run "$folder" --close
check_eq "--close ends with 0" 0 "$RC"
check "and ends the note" e2e_wait_for 20 e2e_exited "$pid"

# A --close and a start again, again and again: every --close ends with 0.
closes=
for cycle in 1 2 3 4 5 6 7 8 9 10; do
    copy_up "$folder" || { closes+=" $cycle:no-note"; continue; }
    copy_run "$folder" --close
    closes+=" $RC"
    e2e_wait_for 20 e2e_exited "$COPY_PID" || closes+="(the note did not end)"
done
check_eq "ten starts, each closed: --close ends with 0 each time" \
    " 0 0 0 0 0 0 0 0 0 0" "$closes"

# Wine 8 makes a pipe asked for as the first instance beside one of the same name, where Windows
# refuses it: what follows needs the refusal.
if ! (cd / && wine "$holder" --first-instance-honoured '\\.\pipe\pinlet-first-instance-probe'); then
    echo "SKIP: this wine makes a pipe asked for as the first instance (FILE_FLAG_FIRST_PIPE_INSTANCE)" \
        "beside one of the same name, where Windows refuses it: a program holding the note's" \
        "pipe name first cannot be shown here"
    e2e_finish
    exit
fi
(cd / && exec wine "$holder" "$pipe" >"$E2E_DIR/holder.out" 2>"$E2E_DIR/holder.err") &
E2E_PIDS="${E2E_PIDS:-} $!"
check "another program holds the pipe's name" \
    e2e_wait_for 60 grep -q ready "$E2E_DIR/holder.out" || e2e_log "$(cat "$E2E_DIR/holder.err")"

check "the note starts beside it" copy_up "$folder"
pid=$COPY_PID note=$COPY_NOTE
check "it publishes another pipe" e2e_wait_for 20 e2e_not e2e_output_is "$pipe" published_pipe
check "and says why in its log" \
    bash -c 'grep -q "is held by another program: the note listens at" "$1"' _ "$folder.log.err"
copy_run "$folder" --hide
check_eq "--hide ends with 0" 0 "$RC"
check "--hide hides the note" e2e_wait_for 10 hidden "$note"
copy_run "$folder" --show
check_eq "--show ends with 0" 0 "$RC"
check "--show shows it" e2e_wait_for 10 e2e_is_viewable "$note"
copy_run "$folder" --close
check_eq "--close ends with 0" 0 "$RC"
check "--close ends the note" e2e_wait_for 20 e2e_exited "$pid"

e2e_finish
