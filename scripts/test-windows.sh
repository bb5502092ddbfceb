#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Pinlet for 64-bit Windows (scripts/build-windows.sh) and tests it under wine on a private
# X server: the unit and widget tests (CTest, two at a time), then the packages
# (scripts/package-windows.sh), the end-to-end run of the portable zip and the installer's run
# (tests/windows/*.sh). A failing test's output is
# printed. Which Qt for MinGW: see scripts/build-windows.sh.
#   scripts/test-windows.sh            everything
#   scripts/test-windows.sh -R REGEX   only the unit and widget tests REGEX names
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PINLET_WINDOWS_BUILD:-build-windows}
started=$SECONDS

scripts/build-windows.sh
echo "windows: built in $((SECONDS - started)) s"

# shellcheck source=tests/windows/wine.sh
. tests/windows/wine.sh
trap wine_teardown EXIT
trap 'exit 1' TERM INT
wine_setup "$build"
echo "windows: wine ready after $((SECONDS - started)) s"

failed=0
ctest --test-dir "$build" --output-on-failure -j 2 --timeout 300 -L 'unit|widgets' "$@" ||
    failed=1
echo "windows: unit and widget tests done after $((SECONDS - started)) s"
if [ $# -eq 0 ]; then
    if PINLET_WINDOWS_BUILD="$build" scripts/package-windows.sh >"$WINE_DIR/package.log" 2>&1; then
        echo "windows: packaged after $((SECONDS - started)) s"
        for script in tests/windows/note.sh tests/windows/folders.sh tests/windows/keys.sh \
            tests/windows/channel.sh tests/windows/installer.sh; do
            echo "windows: $script"
            PINLET_WINDOWS_BUILD="$build" bash "$script" || failed=1
        done
    else
        cat "$WINE_DIR/package.log"
        echo "windows: packaging failed"
        failed=1
    fi
    echo "windows: done after $((SECONDS - started)) s"
fi
exit "$failed"
