#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Pinlet.exe (and, unless told the targets, every unit and widget test) for 64-bit
# Windows with Debian's MinGW-w64 compiler, against a Qt 6 built for MinGW, into build-windows/.
#   scripts/build-windows.sh [TARGET...]
# Which Qt for MinGW: scripts/find-qt-mingw.sh says. A tarball is unpacked into the build folder
# once and used again while its checksum stays the same.
# PINLET_WINDOWS_BUILD names another build folder, PINLET_WINDOWS_BUILD_TYPE the build type
# (Release: the tests run a program as the user gets it).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
build=${PINLET_WINDOWS_BUILD:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

found=$(scripts/find-qt-mingw.sh) || {
    echo "build-windows: set PINLET_QT_MINGW to a folder made by scripts/build-qt-mingw.sh" >&2
    exit 1
}
qt=${found#* }
if [ "${found%% *}" = tarball ]; then
    tarball=$qt
    qt="$build/qt-mingw"
    sum=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ "$(cat "$qt.sha256" 2>/dev/null)" != "$sum" ] || [ ! -f "$qt/mingw.cmake" ]; then
        echo "build-windows: unpacking $tarball"
        rm -rf "$qt" "$qt.sha256"
        mkdir -p "$qt"
        tar -xJf "$tarball" -C "$qt" --strip-components=1
        echo "$sum" >"$qt.sha256"
    fi
fi
if [ ! -f "$qt/mingw.cmake" ]; then
    echo "build-windows: $qt has no mingw.cmake: not a Qt for MinGW" >&2
    exit 1
fi

# Debian's host tools (moc, rcc, uic) of the same Qt version generate the code.
cmake -G Ninja -S . -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/mingw.cmake" -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE="${PINLET_WINDOWS_BUILD_TYPE-Release}" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DPINLET_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tests/windows/run-test.sh" >"$build/configure.log" ||
    { cat "$build/configure.log" >&2; exit 1; }
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel 2 "${targets[@]}"
