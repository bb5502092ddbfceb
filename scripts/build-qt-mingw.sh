#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Qt that the Windows build of Pinlet needs (scripts/build-windows.sh): Qt 6.4.2's
# Core, Gui, Widgets, Network, Test and OpenGL with the Windows platform plugin and styles, for
# 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which Qt needs), from Debian
# 12's own qt6-base source package, so that it matches Debian's host tools (moc, rcc, uic from
# qt6-base-dev-tools) exactly. About an hour on two cores; needs root for apt-get (it adds
# Debian's source archive to apt's sources when missing).
#   scripts/build-qt-mingw.sh PREFIX
#   PINLET_QT_MINGW=PREFIX scripts/build-windows.sh
# Left out: tablet events (Debian's source drops the Wintab header they need), SQL, D-Bus, print
# support, Vulkan, XML, Concurrent, ICU (Pinlet reads Shift-JIS through Windows' own code page).
# OpenGL stays (desktop GL): 6.4.2's Windows platform plugin does not build without it.
set -euo pipefail
prefix=$(realpath -m "${1:?usage: build-qt-mingw.sh PREFIX}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends g++-mingw-w64-x86-64-posix qt6-base-dev \
    qt6-base-dev-tools cmake ninja-build dpkg-dev xz-utils >/dev/null
if ! grep -rqs 'deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sed -i '0,/^Types: deb$/s//Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    apt-get update -qq
fi
cd "$work"
apt-get source --download-only qt6-base=6.4.2+dfsg-10 >/dev/null 2>&1 ||
    apt-get source --download-only qt6-base >/dev/null
tar xJf qt6-base_6.4.2+dfsg.orig.tar.xz

# The toolchain file goes with the Qt: it names its own folder among the cross root paths, so the
# folder can be moved or packed and unpacked anywhere.
cat >mingw.cmake <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

cmake -G Ninja -S qtbase-everywhere-src-6.4.2 -B build -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DINPUT_opengl=desktop -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_network=ON -DFEATURE_widgets=ON \
    -DFEATURE_testlib=ON -DFEATURE_tabletevent=OFF >configure.log
cmake --build build --parallel 2
cmake --install build >/dev/null
cp mingw.cmake "$prefix/mingw.cmake"
# No debug symbols in what a program carries with it.
find "$prefix/bin" "$prefix/plugins" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
rm -rf "$prefix/doc"
echo "Qt for MinGW-w64 in $prefix: PINLET_QT_MINGW=$prefix scripts/build-windows.sh"
