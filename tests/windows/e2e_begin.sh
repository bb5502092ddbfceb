# SPDX-License-Identifier: MIT
# The start the end-to-end runs under wine share, sourced by them: finds what they run in the
# build folder, brings in tests/e2e/lib.sh and wine, and gives the run a folder of its own that is
# removed at the end with whatever it started.
#   source e2e_begin.sh PATTERN WHAT
# PATTERN: the file name of what the run needs in $build/package ('Pinlet-*-windows-x64.zip');
# WHAT: what that is, for the message when it is missing ("portable zip"). The caller gets here,
# build, that file's path in PINLET_BINARY, and E2E_DIR.
# PINLET_WINDOWS_BUILD names the build folder (default build-windows); wine, its X server and
# window manager come from scripts/test-windows.sh, or from tests/windows/wine.sh when run alone.
# shellcheck shell=bash
artifact=$1 what=$2
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
build=$(realpath "${PINLET_WINDOWS_BUILD:-$here/../../build-windows}")
PINLET_BINARY=$(find "$build/package" -maxdepth 1 -name "$artifact" 2>/dev/null | head -1)
[ -n "$PINLET_BINARY" ] ||
    { echo "no $what in $build/package: run scripts/package-windows.sh" >&2; exit 1; }
export PINLET_BINARY
# shellcheck source=tests/e2e/lib.sh
source "$here/../e2e/lib.sh"
# shellcheck source=tests/windows/wine.sh
source "$here/wine.sh"
if [ -z "${WINEPREFIX:-}" ]; then
    wine_setup "$build" || exit 1
fi
E2E_DIR=$(mktemp -d /tmp/pinlet-wine-e2e.XXXXXX)
cleanup() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$E2E_DIR"
    [ -z "${WINE_DIR:-}" ] || wine_teardown
}
trap cleanup EXIT
