#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package: build-package/pinlet_<version>_<arch>.deb, the program installed for
# all users (in /usr/bin, its settings in each user's ~/.config/Pinlet). The build folder is kept,
# so a second run only builds what changed. Prints the package's path on its last line.
#   scripts/package.sh
#   sudo apt-get install ./build-package/pinlet_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build="build-package"

# Debian's compiler and linker flags, as a package built by Debian gets them, with every hardening
# (immediate binding too: the program loads no plugin of its own that could want lazy symbols).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -DNDEBUG"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# CMake's default generator, as Debian's own tools build a CMake package (a build folder made by
# another generator is made anew, as CMake cannot switch a folder's generator).
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$generator" ] && [ "$generator" != "${CMAKE_GENERATOR:-Unix Makefiles}" ]; then
    rm -rf "$build"
fi
cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DPINLET_SETTINGS_IN_CONFIG=ON \
    -DPINLET_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/pinlet_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/pinlet_*.deb
