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
# The widget tier's QT_QPA_PLATFORM=offscreen, as CTest gives it.
wine_pass_qt_variables
# wine's own messages go to a file too: a program of wine's it starts would keep a pipe open.
wine "$program" "$@" -o "$(wine_path "$output"),txt" </dev/null >"$output.wine" 2>&1
status=$?
cat "$output"
grep -v '^$' "$output.wine" >&2
rm -f "$output" "$output.wine"
exit "$status"
