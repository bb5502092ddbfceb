#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test:
# - the checks: formatting, shell scripts, links and licence lines, the layer rule (core
#   includes no system header);
# - the program built with gcc (warnings are errors), for the few end-to-end scripts that cannot
#   run under the sanitizers (tests/e2e/CMakeLists.txt says why for each); among them the Debian
#   package, whose release build uses CMake's default generator, as Debian's own tools do;
# - the unit, widget and end-to-end tiers and the fuzzers built with clang under
#   AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer;
# - beside them, the Windows program and every unit and widget test cross-built with MinGW-w64's
#   gcc (warnings are errors) and run under wine, where a Qt for MinGW is found
#   (scripts/find-qt-mingw.sh). Without one the Windows tier steps aside and says so, but in CI
#   (CI=true), where a missing one fails.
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

echo "== the layer rule: core includes no system header"
scripts/check-layers.sh

echo "== the test command's plan for the Windows tier"
tests/scripts/windows_plan.sh

# The Windows program is cross-built and tested under wine beside the Linux tiers
# (scripts/test-windows.sh: the unit and widget tests, the portable zip end to end, the
# installer); its result is checked at the end. The build yields to the Linux tiers (nice), as it
# takes the most processor time; the run under wine mostly waits for wine.
windows_pid=
windows_plan=0
scripts/windows-plan.sh || windows_plan=$?
[ "$windows_plan" -eq 0 ] || [ "$windows_plan" -eq 3 ] || exit 1
if [ "$windows_plan" -eq 0 ]; then
    mkdir -p build-windows
    # A session of its own, so that the whole run can be ended at once.
    # Where the kernel groups processes by session (autogroup), a nice value only orders the
    # processes of one session, and the new session would share the processors equally with the
    # Linux build: the session as a whole yields, as the nice value means it to. Its tests then
    # take their fair share again: a note that yields to the Linux tiers may miss the 3 seconds in
    # which a note answers a command, and its commands would end with 3.
    setsid bash -c '{ echo 10 >/proc/self/autogroup; } 2>/dev/null
        nice -n 10 scripts/build-windows.sh &&
            { { echo 0 >/proc/self/autogroup; } 2>/dev/null; scripts/test-windows.sh; }' \
        >build-windows/test.log 2>&1 &
    windows_pid=$!
fi
windows_result() {
    [ -n "$windows_pid" ] || return 0
    local status=0
    wait "$windows_pid" || status=$?
    echo "== Windows: cross build and tests under wine"
    if [ "$status" -ne 0 ]; then
        tail -n 100 build-windows/test.log
        # What failed, last: the tail of the log may hold only the later steps, which passed.
        echo "== Windows: what failed"
        grep -E -A 3 '^(FAIL!|QFATAL)|Test +#[0-9]+: .*(Failed|Timeout|Exception)' \
            build-windows/test.log | head -n 80 || true
        echo "Windows build or tests failed (build-windows/test.log)"
    else
        grep '^windows:' build-windows/test.log
    fi
    return "$status"
}
# A Linux failure stops the command; the Windows run is not left behind.
trap '[ -z "$windows_pid" ] || kill -- -"$windows_pid" 2>/dev/null || true' EXIT

# The unit and widget tiers run under the sanitizers and, built by gcc, under wine; here gcc
# builds the program alone, for the scripts the sanitizers cannot run.
echo "== gcc build: the end-to-end scripts that cannot run under the sanitizers, the package"
cmake --preset test >/dev/null
cmake --build --preset test --target Pinlet
ctest --preset test -L e2e -LE sanitized-too

echo "== sanitizers: unit, widget and end-to-end tests, fuzzers"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

trap - EXIT
windows_result
