#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether the test command tests the Windows program, said on one line. It does (exit status 0)
# where a Qt for MinGW is found (scripts/find-qt-mingw.sh). Where none is, the Windows tier steps
# aside on a contributor's machine (exit status 3) and says how to get one; in CI (CI=true) the
# missing Qt fails (exit status 1), since CI always has one.
set -euo pipefail
cd "$(dirname "$0")/.."
if reason=$(scripts/find-qt-mingw.sh 2>&1 >/dev/null); then
    echo "== Windows: cross build and tests under wine (in the background, build-windows/test.log)"
elif [ "${CI:-}" = true ]; then
    echo "== Windows: $reason; CI tests the Windows program, so this fails" >&2
    exit 1
else
    echo "== Windows: stepped aside: $reason. To test the Windows program too, set" \
        "PINLET_QT_MINGW to a Qt for MinGW (scripts/build-qt-mingw.sh FOLDER builds one in" \
        "about an hour)"
    exit 3
fi
