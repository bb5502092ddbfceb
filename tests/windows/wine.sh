# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Wine for the Windows build's tests: a private prefix kept in the build folder (made once by
# `wineboot -i`), one wineserver for the whole run (each program started under wine would
# otherwise start and stop one of its own, seconds each), a private X server with a window
# manager, and the paths where a program finds Qt's and MinGW's DLLs (Qt finds its plugins beside
# its own DLLs). Source it; call
# wine_setup BUILD_FOLDER first, wine_teardown at the end.

# The Windows path of a path here (wine's drive Z: is the root).
wine_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s' "${path//\//\\}"
}

# The Qt for MinGW the build was configured with.
wine_qt_folder() {
    sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$1/CMakeCache.txt"
}

# Where MinGW's C++ runtime and thread library lie (Debian's gcc-mingw-w64-x86-64-posix-runtime
# and mingw-w64-x86-64-dev).
wine_runtime_dlls() {
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
        x86_64-w64-mingw32-g++-posix -print-file-name="$dll"
    done
    echo /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
}

# Wine keeps Qt's variables (QT_...) of the system away from a Windows program, as they would
# be meant for the system's Qt: it passes them on when they are named WINEQT_... instead.
wine_pass_qt_variables() {
    local name
    for name in $(compgen -e); do
        [[ $name == QT_* ]] && export "WINE$name=${!name}"
    done
    return 0
}

wine_prefix_ready() { [ "$(cat "$WINEPREFIX/pinlet-wine-version" 2>/dev/null)" = "$(wine --version)" ]; }

wine_setup() {
    local build qt dll
    build=$(realpath "$1")
    qt=$(wine_qt_folder "$build")
    export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEARCH=win64
    # No Mono or Gecko: nothing here needs .NET or a browser, and asking to download them would
    # hold wineboot up.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # Debian's MinGW runtime keeps its debugging sections (libstdc++-6.dll is 23 MB): wine takes
    # about half a second more to load it than a copy without them, at every start of a program
    # (hundreds in a run). The tests load a stripped copy, made again when the runtime changes.
    local runtime="$build/wine-runtime"
    mkdir -p "$runtime"
    while read -r dll; do
        [ "$runtime/$(basename "$dll")" -nt "$dll" ] ||
            x86_64-w64-mingw32-strip --strip-debug -o "$runtime/$(basename "$dll")" "$dll" ||
            return 1
    done < <(wine_runtime_dlls)
    WINEPATH="$(wine_path "$qt/bin");$(wine_path "$runtime")"
    export WINEPATH

    WINE_DIR=$(mktemp -d /tmp/pinlet-wine.XXXXXX)
    mkfifo "$WINE_DIR/displayfd"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WINE_DIR/displayfd" \
        >"$WINE_DIR/xvfb.log" 2>&1 &
    WINE_XVFB_PID=$!
    local number
    read -r number <"$WINE_DIR/displayfd"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
    openbox --sm-disable >"$WINE_DIR/openbox.log" 2>&1 &
    WINE_WM_PID=$!

    if ! wine_prefix_ready; then
        echo "wine: making the prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        wineboot -i >"$WINE_DIR/wineboot.log" 2>&1 ||
            { cat "$WINE_DIR/wineboot.log" >&2; return 1; }
        wineserver -w
        wine --version >"$WINEPREFIX/pinlet-wine-version"
    fi
    # What an earlier run left in the user's folders (temporary files, settings, an installed
    # copy) is no part of this one.
    local user_dir
    user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
    rm -rf "$user_dir/Temp" "$user_dir/AppData/Local/Temp" "$user_dir/AppData/Roaming/Pinlet" \
        "$WINEPREFIX/drive_c/Program Files/Pinlet"
    mkdir -p "$user_dir/Temp" "$user_dir/AppData/Local/Temp"
    wineserver -p
    # The first program started brings up wine's own background programs (services, the
    # desktop), which stay for the run: started here with no terminal or pipe of a caller's, or
    # they would keep CTest's output pipe open and each test would run into its time limit.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_teardown() {
    wineserver -k 2>/dev/null || true
    kill "${WINE_WM_PID:-}" "${WINE_XVFB_PID:-}" 2>/dev/null || true
    rm -rf "${WINE_DIR:-}"
}
