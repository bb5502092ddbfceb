#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes Pinlet for Windows in the two forms a user gets it, from the release build of
# scripts/build-windows.sh, in build-windows/package/:
#   Pinlet-<version>-windows-x64.zip        the portable folder: Pinlet.exe, the Qt and MinGW
#                                           DLLs and Qt plugins it loads (no more) and README.txt;
#                                           the settings file lies beside the program
#   Pinlet-<version>-windows-x64-setup.exe  the installer (NSIS, resources/windows/Pinlet.nsi)
# Prints the two paths on its last two lines.
#   scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PINLET_WINDOWS_BUILD:-build-windows}
scripts/build-windows.sh Pinlet >&2
build=$(cd "$build" && pwd)
# shellcheck source=tests/windows/wine.sh
. tests/windows/wine.sh
qt=$(wine_qt_folder "$build")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
name="Pinlet-$version-windows-x64"
out="$build/package"
folder="$out/$name"
rm -rf "$out"
mkdir -p "$folder/platforms" "$folder/styles"

x86_64-w64-mingw32-strip -o "$folder/Pinlet.exe" "$build/Pinlet.exe"
# The platform plugin (the only one Windows has) and the native look of the settings window.
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"

# Every DLL these load that is no part of Windows: Qt's and MinGW's runtime, followed through
# the DLLs they load in turn. A DLL of the system (KERNEL32, USER32, ...) is found in neither.
declare -A candidates=()
for dll in "$qt"/bin/*.dll; do candidates[${dll##*/}]=$dll; done
while read -r dll; do candidates[${dll##*/}]=$dll; done < <(wine_runtime_dlls)
queue=("$folder/Pinlet.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        if [ -z "${candidates[$dll]:-}" ] || [ -f "$folder/$dll" ]; then continue; fi
        # Debian's MinGW runtime comes with its debugging symbols: 20 MB the user has no use for.
        x86_64-w64-mingw32-strip --strip-unneeded -o "$folder/$dll" "${candidates[$dll]}"
        queue+=("$folder/$dll")
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Notepad's line ends, and a byte-order mark that tells Notepad before Windows 10 it is UTF-8.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' resources/windows/README.txt; } >"$folder/README.txt"

(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DICON="$PWD/resources/pinlet.ico" \
    -DOUTFILE="$out/$name-setup.exe" resources/windows/Pinlet.nsi >&2
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
