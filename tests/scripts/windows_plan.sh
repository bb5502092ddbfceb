#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# When the test command tests the Windows program: where a Qt for MinGW is found; where none is, a
# contributor's run steps the Windows tier aside and says how to get one, while CI fails.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/shared/qt-mingw" "$scratch/unpacked"
touch "$scratch/shared/qt-mingw/qt-6.4.2-mingw-w64-x86_64.tar.xz" "$scratch/unpacked/mingw.cmake"

failed=0
# ROW EXPECTED_STATUS EXPECTED_TEXT ENV...: the plan, run with ENV, ends with EXPECTED_STATUS
# and says EXPECTED_TEXT.
row() {
    local name=$1 expected_status=$2 expected_text=$3 said status=0
    shift 3
    said=$(env -u CI -u PINLET_QT_MINGW -u PINLET_QT_MINGW_TARBALL "$@" \
        "$repo/scripts/windows-plan.sh" 2>&1) || status=$?
    if [ "$status" -ne "$expected_status" ] || [[ $said != *"$expected_text"* ]]; then
        echo "FAIL: $name: expected status $expected_status and [$expected_text]," \
            "got $status and [$said]"
        failed=1
    else
        echo "PASS: $name"
    fi
}
row "the shared folder's Qt is tested" 0 "cross build and tests under wine" \
    PINLET_SHARED_DIR="$scratch/shared"
row "a folder of one's own is tested" 0 "cross build and tests under wine" \
    PINLET_SHARED_DIR="$scratch/none" PINLET_QT_MINGW="$scratch/unpacked"
row "no Qt for MinGW on a contributor's machine steps aside and says how to get one" 3 \
    "stepped aside: no Qt for MinGW" PINLET_SHARED_DIR="$scratch/none"
row "the step-aside names the way to a Qt for MinGW" 3 "scripts/build-qt-mingw.sh" \
    PINLET_SHARED_DIR="$scratch/none"
row "a folder that holds no Qt for MinGW steps aside" 3 "has no mingw.cmake" \
    PINLET_SHARED_DIR="$scratch/shared" PINLET_QT_MINGW="$scratch"
row "no Qt for MinGW in CI fails" 1 "CI tests the Windows program" \
    CI=true PINLET_SHARED_DIR="$scratch/none"
exit "$failed"
