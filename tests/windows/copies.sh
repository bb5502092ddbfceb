# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Portable copies of the program under wine for the end-to-end runs that need more than one, or
# one in a folder of their own making: sourced after e2e_begin.sh, whose E2E_DIR holds them.

# copy_unpack ZIP FOLDER: the portable zip unpacked as FOLDER.
copy_unpack() {
    local into
    into=$(mktemp -d "$E2E_DIR/unpack.XXXXXX")
    (cd "$into" && cmake -E tar xf "$1") || return 1
    mv "$into"/Pinlet-*-windows-x64 "$2" && rmdir "$into"
}

# copy_start FOLDER: starts the copy in FOLDER in the background, its output in FOLDER.log.*;
# sets COPY_PID.
copy_start() {
    local folder=$1
    # Qt writes its log to standard error only where a console is attached; told to, it does
    # there as well (wine passes WINEQT_... on as QT_...).
    (cd / && WINEQT_FORCE_STDERR_LOGGING=1 exec wine "$folder/Pinlet.exe" >"$folder.log.out" \
        2>"$folder.log.err") &
    COPY_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $COPY_PID"
}

# copy_run FOLDER ARGS...: the copy in FOLDER started with a command line and waited for; sets
# RC, and logs the reason the program gave (without wine's own lines) where it is not 0.
copy_run() {
    local folder=$1 said
    shift
    said=$(cd / && timeout 60 wine "$folder/Pinlet.exe" "$@" 2>&1 >/dev/null)
    RC=$?
    [ "$RC" -eq 0 ] ||
        e2e_log "Pinlet $* ended with $RC: $(grep -v -E '^[0-9a-f]{4}:(fixme|err|warn|trace):' <<<"$said")"
}

# copy_said FOLDER: what the copy in FOLDER wrote on its standard error, without wine's lines.
copy_said() { grep -v -E '^[0-9a-f]{4}:(fixme|err|warn|trace):' "$1.log.err" 2>/dev/null; }

# copy_note_window PID: the note window of the program PID.
copy_note_window() { e2e_windows Form1 "$1" | head -1; }

# copy_up FOLDER: starts the copy in FOLDER, answers its information box and waits for its note;
# sets COPY_PID and COPY_NOTE.
copy_up() {
    COPY_NOTE=
    copy_start "$1"
    e2e_accept_information_box "$COPY_PID" 60 ||
        { e2e_log "the copy in $1 showed no information box: $(copy_said "$1")"; return 1; }
    e2e_wait_for_first COPY_NOTE 20 copy_note_window "$COPY_PID" ||
        { e2e_log "the copy in $1 has no note window"; return 1; }
    e2e_wait_for 20 e2e_is_viewable "$COPY_NOTE"
}

# ini_memo_is FILE TEXT: FILE holds the memo TEXT, whatever its line ends.
ini_memo_is() { [ -f "$1" ] && [ "$(e2e_value <(tr -d '\r' <"$1") edit text)" = "$2" ]; }

# copy_ready NOTE TEXT: gives the note the focus and waits until its keys arrive, seen in what it
# copies (wine hands the clipboard on to X): the X focus can come before wine's own, and keys sent
# in between are lost. The copy changes nothing, so it is tried again, at most three times; then
# the note's windows are named, for the log.
copy_ready() {
    local try
    for try in 1 2 3; do
        # A click in the note gives it the focus where the window manager does not.
        e2e_focus "$1" 2>/dev/null
        xdotool mousemove --window "$1" 60 8 click 1 key ctrl+a ctrl+c
        e2e_wait_for 5 e2e_output_is "$2" xclip -o -selection clipboard 2>/dev/null && return 0
        e2e_log "the note's keys did not arrive at try $try"
    done
    local window
    for window in $(xdotool search --onlyvisible --pid "${E2E_PID:-0}" 2>/dev/null); do
        e2e_log "a window of the note: $window \"$(xdotool getwindowname "$window")\""
    done
    return 1
}

# shellcheck disable=SC2034 # read by the scripts that source this one
# The user's roaming application data under wine, where an installed copy keeps its settings.
appdata_pinlet="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Pinlet"
