#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Finds the Qt for MinGW that the Windows build (scripts/build-windows.sh) builds against, and
# prints where on one line: "folder PATH" or "tarball PATH". Where none is found it says why on
# stderr and exits with 1. Looked for, in this order:
#   PINLET_QT_MINGW=FOLDER          an unpacked one (scripts/build-qt-mingw.sh FOLDER makes it);
#   PINLET_QT_MINGW_TARBALL=FILE    a tarball of one;
#   the tarball in the shared folder beside the clone, as CI has it
#   (PINLET_SHARED_DIR names another shared folder).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${PINLET_QT_MINGW:-}" ]; then
    if [ ! -f "$PINLET_QT_MINGW/mingw.cmake" ]; then
        echo "no Qt for MinGW in PINLET_QT_MINGW=$PINLET_QT_MINGW (it has no mingw.cmake)" >&2
        exit 1
    fi
    echo "folder $PINLET_QT_MINGW"
    exit 0
fi
shared=${PINLET_SHARED_DIR:-$(cd "$repo/.." && pwd)/shared}
tarball=${PINLET_QT_MINGW_TARBALL:-$shared/qt-mingw/qt-6.4.2-mingw-w64-x86_64.tar.xz}
if [ ! -f "$tarball" ]; then
    echo "no Qt for MinGW: $tarball is missing and PINLET_QT_MINGW is not set" >&2
    exit 1
fi
echo "tarball $tarball"
