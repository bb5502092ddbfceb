#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test: the formatting check, the unit, widget
# and end-to-end tiers (warnings are errors), then all of them but the soak again under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, with the fuzzers; beside them
# the Windows program built with MinGW-w64 and tested under wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

echo "== formatting"
scripts/check-format.sh

echo "== shell scripts"
scripts/check-shell.sh

echo "== links in README.md and docs/, licence lines of the sources"
python3 scripts/check-links.py
scripts/check-spdx.sh

# The Windows program, cross-built and tested under wine, runs beside the Linux tiers (it waits
# on wine's process starts more than it computes); its result is checked at the end.
echo "== Windows: build and test under wine (in the background, build-windows/test.log)"
mkdir -p build-windows
# A session of its own, so that the whole run (CTest, wine, its X server) can be ended at once.
setsid scripts/test-windows.sh >build-windows/test.log 2>&1 &
windows_pid=$!
windows_result() {
    local status=0
    wait "$windows_pid" || status=$?
    echo "== Windows: build and test under wine"
    if [ "$status" -ne 0 ]; then
        cat build-windows/test.log
        echo "Windows build or tests failed (build-windows/test.log)"
    else
        grep '^windows: ' build-windows/test.log
    fi
    return "$status"
}
# A Linux failure stops the command; the Windows run is not left behind.
trap 'kill -- -"$windows_pid" 2>/dev/null || true' EXIT

echo "== build and test"
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

echo "== sanitizers: unit, widget and end-to-end tests, fuzzers"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

trap - EXIT
windows_result
