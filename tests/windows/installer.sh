#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under wine: run silently (/S), the program in Program Files with its
# Start-menu entry and its uninstaller in Windows' list of programs, no start at log-in unless
# chosen; the installed program started, its memo saved in %APPDATA%\Pinlet\Pinlet.ini (never in
# Program Files); the uninstaller run, which takes the program away and leaves the user's settings.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64-setup.exe' "installer"
setup=$PINLET_BINARY

drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Pinlet"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
settings="$drive_c/users/$(id -un)/AppData/Roaming/Pinlet/Pinlet.ini"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinlet'

(cd / && timeout 120 wine "$setup" /S)
check_eq "the silent installer ends with 0" 0 "$?"
check "Pinlet.exe is in Program Files" test -f "$installed/Pinlet.exe"
check "with its platform plugin" test -f "$installed/platforms/qwindows.dll"
check "the copy is marked as installed" test -f "$installed/Pinlet.installed"
check "the Start menu has Pinlet" test -f "$menu/Pinlet.lnk"
check "no start at log-in unless chosen" e2e_not test -e "$menu/Startup/Pinlet.lnk"
check "Windows' list of programs has its uninstaller" \
    bash -c 'wine reg query "$1" /v UninstallString 2>/dev/null | grep -q Uninstall.exe' _ \
    "$uninstall_key"

memo_is() { [ -f "$settings" ] && [ "$(e2e_value <(tr -d '\r' <"$settings") edit text)" = "$1" ]; }
(cd / && exec wine "$installed/Pinlet.exe" >/dev/null 2>&1) &
pid=$!
E2E_PIDS="$pid"
check "the installed note shows its information box" e2e_accept_information_box "$pid" 60
check "the installed note has its window" e2e_wait_for_first note 15 \
    bash -c 'xdotool search --all --pid "$1" --name "^Form1$" 2>/dev/null | head -1' _ "$pid"
check "the note is shown" e2e_wait_for 10 e2e_is_viewable "$note"
e2e_focus "$note"
# A click makes sure wine has given it the keys too (tests/windows/note.sh waits for that).
xdotool mousemove --window "$note" 60 8 click 1 key ctrl+a type --delay 30 "installed memo"
check "its memo is saved in %APPDATA%\\Pinlet\\Pinlet.ini" e2e_wait_for 20 memo_is "installed memo"
check "nothing is written into Program Files" e2e_not test -e "$installed/Pinlet.ini"
(cd / && timeout 60 wine "$installed/Pinlet.exe" --close >/dev/null 2>&1)
check_eq "--close ends with 0" 0 "$?"
check "the installed note ends" e2e_wait_for 20 e2e_exited "$pid"

# The uninstaller copies itself away and ends at once; its copy removes the folder.
(cd / && timeout 120 wine "$installed/Uninstall.exe" /S)
check_eq "the silent uninstaller ends with 0" 0 "$?"
check "the uninstaller takes the program away" e2e_wait_for 60 e2e_not test -e "$installed"
check "and the Start-menu entry" e2e_not test -e "$menu/Pinlet.lnk"
check "and its entry in the list of programs" \
    bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$uninstall_key"
check "the user's settings stay" memo_is "installed memo"

e2e_finish
