#!/usr/bin/env bash
# Compiles what only a Windows build compiles, with Debian's MinGW-w64 cross compiler, so that a
# typo in a file no test here can run still fails the test command:
#   - every source under src/platform/windows, the platform layer's shared sources and any other
#     source that includes a Windows header: C++ checked with -fsyntax-only and the project's
#     warnings as errors, against the system's Qt 6 headers (Debian ships no MinGW build of Qt,
#     so nothing can be linked: the headers are the same on every platform, Q_OS_WIN comes from
#     the compiler's own _WIN32);
#   - resources/windows/Pinlet.rc, turned into a COFF object by windres (the icon and the manifest
#     it names must exist and its script must parse).
# Needs g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64 (scripts/install-deps.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."

# The POSIX thread model, as Qt's own MinGW builds use.
cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
qt_headers=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)

flags=(
    -std=c++20 -fsyntax-only
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast -Werror
    # What Qt's CMake package defines for a Windows target linking these modules.
    -DUNICODE -D_UNICODE -DWIN32 -DMINGW_HAS_SECURE_API=1
    -DQT_CORE_LIB -DQT_GUI_LIB -DQT_NETWORK_LIB -DQT_WIDGETS_LIB -DQT_NO_DEBUG
    -Isrc
    -isystem "$qt_headers"
)
for module in QtCore QtGui QtNetwork QtWidgets; do
    flags+=(-isystem "$qt_headers/$module")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The headers must see a 64-bit Windows target, or every check below would check Linux.
printf '%s\n' '#include <QtGlobal>' \
    '#if !defined(Q_OS_WIN) || !defined(Q_OS_WIN64) || defined(Q_OS_LINUX)' \
    '#error "Qt headers do not see a 64-bit Windows target"' '#endif' >"$work/target.cpp"
"$cxx" "${flags[@]}" "$work/target.cpp"

mapfile -t sources < <({
    printf '%s\n' src/platform/windows/*.cpp src/platform/*.cpp
    grep -rliE --include='*.cpp' '#\s*include\s*[<"](windows|winuser|winbase|shlobj|shellapi)\.h' src
} | sort -u)

failed=0
for source in "${sources[@]}"; do
    echo "windows: $source"
    "$cxx" "${flags[@]}" "$source" || failed=1
done

echo "windows: resources/windows/Pinlet.rc"
"$windres" --include-dir=resources/windows -O coff -o "$work/Pinlet.res.o" \
    resources/windows/Pinlet.rc || failed=1

exit "$failed"
