#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one Windows test program under wine for CTest (the cross build's emulator): a Qt Test
# program's output does not reach the terminal through wine, so it writes a file, shown here.
# The environment comes from tests/windows/wine.sh (scripts/test-windows.sh sets it up).
#   run-test.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
here=$(dirname "$0")
# shellcheck source=tests/windows/wine.sh
. "$here/wine.sh"
program=$1
shift
output=$(mktemp "/tmp/pinlet-$(basename "$program" .exe).XXXXXX.txt")
# How long a program whose rows have all passed may take to end.
exit_grace=30

# Under wine a test program whose rows have all passed now and then never ends: its main thread
# waits in libstdc++'s DLL detach (pthread_key_delete) for winpthread's key lock, which a thread
# took for reading and never gave back (that thread is gone). Seen with tst_SettingsKeeper on a
# busy machine; not known from Windows. Such a run is ended and counted by its rows, and says so.
rows_all_passed() {
    grep -q '^\*\*\*\*\*\*\*\*\* Finished testing of ' "$output" 2>/dev/null &&
        grep -q '^Totals: [0-9]* passed, 0 failed,' "$output"
}
end_a_program_hung_after_its_rows() {
    local pid=$1 waited=0
    until rows_all_passed; do
        sleep 1
    done
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$waited" -ge "$exit_grace" ]; then
            touch "$output.hung"
            kill -KILL "$pid"
            return
        fi
        sleep 1
        waited=$((waited + 1))
    done
}

# Runs the program once; sets `status`.
run_program() {
    : >"$output"
    # wine's own messages go to a file too: a program of wine's it starts would keep a pipe open.
    wine "$program" "$@" -o "$(wine_path "$output"),txt" </dev/null >"$output.wine" 2>&1 &
    local program_pid=$! watcher_pid
    # Its own output goes nowhere: a sleep it leaves behind would keep CTest's pipe open.
    end_a_program_hung_after_its_rows "$program_pid" >/dev/null 2>&1 &
    watcher_pid=$!
    wait "$program_pid"
    status=$?
    kill "$watcher_pid" 2>/dev/null
    wait "$watcher_pid" 2>/dev/null
}

# The widget tier's QT_QPA_PLATFORM=offscreen, as CTest gives it.
wine_pass_qt_variables
run_program "$@"
# Once in a CI run a program ended after 0.28 s with no line written and no message of wine's:
# sooner than wine loads Qt's DLLs, so before any code of the program ran. Such a start is made
# again, once, and says so; a program that fails that way twice fails.
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    echo "note: wine ended the program with status $status before it wrote a line; started again"
    grep -v '^$' "$output.wine" >&2
    run_program "$@"
fi
cat "$output"
grep -v '^$' "$output.wine" >&2
if [ -e "$output.hung" ]; then
    echo "note: every row passed, then the program did not end within ${exit_grace} s" \
        "(wine, MinGW runtime: see docs/developer-guide.md); it was ended"
    status=0
fi
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    echo "wine ended the program with status $status before it wrote a line"
fi
rm -f "$output" "$output.wine" "$output.hung"
exit "$status"
