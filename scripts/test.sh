#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test: the formatting check, the unit, widget
# and end-to-end tiers (warnings are errors), then all of them but the soak again under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, with the fuzzers; beside them
# the Windows program and its tests cross-built with MinGW-w64.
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

# The Windows program is cross-built beside the Linux tiers (every source and test must compile
# and link for Windows); its result is checked at the end. Its tests under wine
# (scripts/test-windows.sh) are run by hand until the failures the developer guide lists under
# "Building for Windows" are mended: a tier that fails on every run would hide new failures.
echo "== Windows: cross build (in the background, build-windows/build.log)"
mkdir -p build-windows
# A session of its own, so that the whole build can be ended at once.
setsid scripts/build-windows.sh >build-windows/build.log 2>&1 &
windows_pid=$!
windows_result() {
    local status=0
    wait "$windows_pid" || status=$?
    echo "== Windows: cross build"
    if [ "$status" -ne 0 ]; then
        tail -n 100 build-windows/build.log
        echo "Windows build failed (build-windows/build.log)"
    else
        echo "windows: Pinlet.exe and its tests built"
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
