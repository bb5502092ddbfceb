#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The note's channel under wine when another program holds its pipe's name first (a small MinGW
# program that makes the pipe, open to everyone, takes every connection and never answers): the
# note takes another name, says why in its log and in its lock file, and --hide, --show and
# --close still reach it.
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
