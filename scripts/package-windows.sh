#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes Pinlet for Windows in the two forms a user gets it, from the release build of
# scripts/build-windows.sh, in build-windows/package/:
#   Pinlet-<version>-windows-x64.zip        the portable folder: Pinlet.exe and its console
#                                           companion Pinlet.com, the Qt and MinGW
#                                           DLLs and Qt plugins it loads (no more), the licence
#                                           texts and README.txt; the settings file lies beside
#                                           the program
#   Pinlet-<version>-windows-x64-setup.exe  the installer (NSIS, resources/windows/Pinlet.nsi) of
#                                           the same files, with the installed program's README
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
# What cmd and PowerShell run when "Pinlet" is typed there (src/platform/windows/ConsoleCompanion.cpp).
x86_64-w64-mingw32-strip -o "$folder/Pinlet.com" "$build/Pinlet.com"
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

# for_windows SOURCE TARGET: a text with Notepad's line ends, and a byte-order mark that tells
# Notepad before Windows 10 it is UTF-8 (the licence texts are ASCII or UTF-8).
for_windows() { { printf '\xEF\xBB\xBF'; sed 's/\r$//; s/$/\r/' "$1"; } >"$2"; }

# The licences of what the folder holds: Pinlet's own; Qt's (LGPLv3, which adds to the GPLv3)
# with Debian's list of every author and licence of the source Qt was built from, which must be
# the same Qt; GCC's runtime (GPLv3 with its runtime library exception) and MinGW-w64's threads
# library, with Debian's list for MinGW-w64.
qt_version=$(sed -n 's/.*PACKAGE_VERSION "\([0-9.]*\)".*/\1/p' "$qt/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")
debian_qt=$(dpkg-query -W -f '${source:Upstream-Version}' libqt6core6)
if [ "${debian_qt%%+*}" != "$qt_version" ]; then
    echo "package-windows: the Qt for MinGW is $qt_version, Debian's Qt (whose copyright file" \
        "goes with it) is $debian_qt" >&2
    exit 1
fi
for text in /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3 \
    /usr/share/doc/libqt6core6/copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright; do
    [ -f "$text" ] || {
        echo "package-windows: no $text, which the package carries (Debian's base-files," \
            "libqt6core6 and mingw-w64-x86-64-dev install it)" >&2
        exit 1
    }
done
mkdir -p "$folder/licences"
for_windows LICENSE "$folder/licences/Pinlet.txt"
for text in resources/windows/licences/*.txt; do for_windows "$text" "$folder/licences/${text##*/}"; done
for_windows /usr/share/common-licenses/LGPL-3 "$folder/licences/LGPL-3.txt"
for_windows /usr/share/common-licenses/GPL-3 "$folder/licences/GPL-3.txt"
for_windows /usr/share/doc/libqt6core6/copyright "$folder/licences/Qt-copyright.txt"
for_windows /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licences/MinGW-w64-copyright.txt"
{
    echo "The Debian source packages the libraries in this folder were built from:"
    echo "  Qt $qt_version for MinGW-w64, from qt6-base $debian_qt (scripts/build-qt-mingw.sh)"
    dpkg-query -W -f '  ${binary:Package}, from ${source:Package} ${source:Version}\n' \
        gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev
} >"$out/built-from.txt"
for_windows "$out/built-from.txt" "$folder/licences/Built-from.txt"
rm "$out/built-from.txt"

# The installer's copy differs in its README only.
installed="$out/installed/Pinlet"
mkdir -p "$installed"
cp -r "$folder/." "$installed/"
for_windows resources/windows/README-portable.txt "$folder/README.txt"
for_windows resources/windows/README-installed.txt "$installed/README.txt"

# The files the installer copies, which are all its uninstaller removes: each path relative to
# the folder, for the macros of Pinlet.nsi.
files="$out/installed/files.nsh"
{
    echo "; Made by scripts/package-windows.sh: the files and folders of the installed program."
    echo '!macro PINLET_FILES DO'
    (cd "$installed" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|  !insertmacro ${DO} "&"|'
    echo '!macroend'
    echo '!macro PINLET_FOLDERS DO'
    (cd "$installed" && find . -mindepth 1 -type d | sort) | sed 's|^\./||; s|/|\\|g; s|.*|  !insertmacro ${DO} "&"|'
    echo '!macroend'
    echo '!macro PINLET_FOLDERS_DEEPEST_FIRST DO'
    (cd "$installed" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  !insertmacro ${DO} "&"|'
    echo '!macroend'
} >"$files"

(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSOURCE="$installed" -DFILES="$files" \
    -DICON="$PWD/resources/pinlet.ico" -DOUTFILE="$out/$name-setup.exe" \
    resources/windows/Pinlet.nsi >&2
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
