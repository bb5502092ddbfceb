#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer and zip under wine, as a user meets them:
# - the licence texts in the zip and the README of each form;
# - a silent install (/S) for the user: the program in %LOCALAPPDATA%\Programs\Pinlet with its
#   licences, the Start-menu entry and the uninstall entry in the user's own places, no start at
#   log-in unless chosen; the installed note keeps its memo in %APPDATA%\Pinlet\Pinlet.ini;
# - a note that cannot save (its disk is full): the upgrade and the uninstall stop, change
#   nothing and leave the note running with its box;
# - an upgrade over the running note just after a memo was typed: it succeeds, the memo is saved
#   and the note runs again;
# - an uninstall with the running note: the memo is saved, the folder and the entries are gone,
#   the user's settings stay;
# - folders shared with another program's DLLs and plugins, which survive the uninstall;
# - an install for all users, chosen on the command line (/AllUsers) with wine's administrator's
#   rights: Program Files, the all-users Start menu and HKLM, and its uninstall.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64-setup.exe' "installer"
setup=$PINLET_BINARY
zip=${setup%-setup.exe}.zip

drive_c="$WINEPREFIX/drive_c"
user_dir="$drive_c/users/$(id -un)"
installed="$user_dir/AppData/Local/Programs/Pinlet"
menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
all_users_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
settings_dir="$user_dir/AppData/Roaming/Pinlet"
settings="$settings_dir/Pinlet.ini"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinlet'
tools="$drive_c/Tools"
licences=(Pinlet.txt Qt.txt Qt-copyright.txt LGPL-3.txt GPL-3.txt MinGW-runtime.txt
    GCC-runtime-library-exception.txt MinGW-w64-copyright.txt Built-from.txt)

# What an earlier run left in the prefix (an installed copy, its entries, a shared folder) is no
# part of this one.
rm -rf "$installed" "$tools" "$menu/Pinlet.lnk" "$menu/Startup/Pinlet.lnk" \
    "$all_users_menu/Pinlet.lnk" "$drive_c/Program Files/Pinlet"
wine reg delete "HKCU\\$uninstall_key" /f >/dev/null 2>&1
wine reg delete "HKLM\\$uninstall_key" /f >/dev/null 2>&1

# The user's settings folder on a small disk of its own, which the test fills to make the note's
# saves fail, as command_line.sh does on Linux. The folder is a link to it, so that a run that
# was killed leaves nothing mounted in the prefix.
small_disk=0
disk="$E2E_DIR/disk"
mkdir -p "$disk"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null; then
    small_disk=1
    trap 'umount -l "$disk"; rm -f "$settings_dir"; cleanup' EXIT
    rm -rf "$settings_dir"
    ln -s "$disk" "$settings_dir"
fi

registry_value() { wine reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
no_entry() { ! wine reg query "$1\\$uninstall_key" >/dev/null 2>&1; }
memo_is() { [ -f "$settings" ] && [ "$(e2e_value <(tr -d '\r' <"$settings") edit text)" = "$1" ]; }
# run_silently PROGRAM ARGS...: a run without pages, waited for; sets RC.
run_silently() {
    (cd / && timeout 120 wine "$@" >/dev/null 2>&1)
    RC=$?
}
# The uninstaller copies itself away (into a folder ~nsu*.tmp) and ends at once: its copy does
# the work, seen among the processes of this prefix.
uninstall() { run_silently "$1/Uninstall.exe" /S; }
uninstaller_runs() {
    local process
    for process in $(pgrep -f '~nsu'); do
        grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$process/environ" 2>/dev/null && return 0
    done
    return 1
}
gone() { ! test -e "$1"; }

# A note of the installed copy: started by the test or by the installer, its information box
# answered and its window found; sets pid and note.
note_pid() { xdotool search --onlyvisible --name '^Pinlet$' getwindowpid 2>/dev/null | head -1; }
wait_for_note() {
    e2e_wait_for_first pid 60 note_pid || return 1
    E2E_PIDS="${E2E_PIDS:-} $pid"
    e2e_accept_information_box "$pid" 10 &&
        e2e_wait_for_first note 15 e2e_windows Form1 "$pid" &&
        e2e_wait_for 10 e2e_is_viewable "$note"
}
# type_memo TEXT: types over the memo; the text is not waited for in the file.
type_memo() {
    e2e_focus "$note"
    # A click makes sure wine has given it the keys too (tests/windows/note.sh waits for that).
    xdotool mousemove --window "$note" 60 8 click 1 key ctrl+a type --delay 30 "$1"
}
has_licences() {
    local name
    for name in "${licences[@]}"; do
        [ -s "$1/licences/$name" ] || { e2e_log "no licences/$name in $1"; return 1; }
    done
}
readme_says() { tr -d '\r' <"$1/README.txt" | grep -q -F -- "$2"; }

# The zip: the portable folder with its licences and a README of its own.
mkdir -p "$E2E_DIR/zip"
(cd "$E2E_DIR/zip" && cmake -E tar xf "$zip") || exit 1
portable=$(find "$E2E_DIR/zip" -maxdepth 1 -type d -name 'Pinlet-*-windows-x64')
check "the zip holds the licence texts" has_licences "$portable"
check "the zip's README speaks of the portable folder" readme_says "$portable" \
    "saved in Pinlet.ini in this folder"

# Wine gives every program an administrator's elevated rights (UserInfo reports Admin, the
# token is elevated), so an install by a user without them cannot be shown here: this shows that
# the default install, which needs none, goes into the user's own places.
e2e_log "NOTE: wine runs every program as an elevated administrator: the default install is" \
    "checked for its places, not for running without those rights"
run_silently "$setup" /S
check_eq "the silent installer ends with 0" 0 "$RC"
check "Pinlet.exe is in %LOCALAPPDATA%\\Programs\\Pinlet" test -f "$installed/Pinlet.exe"
check "with its platform plugin" test -f "$installed/platforms/qwindows.dll"
check "and its licence texts" has_licences "$installed"
check "the installed README speaks of %APPDATA%\\Pinlet" readme_says "$installed" \
    '%APPDATA%\Pinlet\Pinlet.ini'
check "the copy is marked as installed" test -f "$installed/Pinlet.installed"
check "nothing in Program Files" gone "$drive_c/Program Files/Pinlet"
check "the user's Start menu has Pinlet" test -f "$menu/Pinlet.lnk"
check "not every user's" gone "$all_users_menu/Pinlet.lnk"
check "no start at log-in unless chosen" gone "$menu/Startup/Pinlet.lnk"
installed_windows="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Pinlet"
check "the uninstall entry is the user's" \
    e2e_output_is "\"$installed_windows\\Uninstall.exe\"" registry_value HKCU UninstallString
check "and records the folder" e2e_output_is "$installed_windows" registry_value HKCU InstallLocation
check "no entry for every user" no_entry HKLM

(cd / && exec wine "$installed/Pinlet.exe" >/dev/null 2>&1) &
E2E_PIDS="$!"
check "the installed note starts" wait_for_note
first_pid=$pid
type_memo "installed memo"
check "its memo is saved in %APPDATA%\\Pinlet\\Pinlet.ini" e2e_wait_for 20 memo_is "installed memo"
check "nothing is written into the program's folder" gone "$installed/Pinlet.ini"

# The running program's file is dated back (from outside wine, which leaves the note as it is):
# the setup program gives the files it writes their build's time, so a newer date shows it was
# replaced.
touch -d 2001-01-01 "$installed/Pinlet.exe"
touch -d 2002-01-01 "$E2E_DIR/before-the-upgrade"
replaced() { test "$installed/Pinlet.exe" -nt "$E2E_DIR/before-the-upgrade"; }
# answer_boxes PID: OK to each message box of PID, until none comes for 3 s.
answer_boxes() { while e2e_accept_message_box "$1" 3 2>/dev/null; do :; done; }

# A note that cannot save its memo cannot close: the upgrade and the uninstall stop before they
# change anything, and the note stays with its box.
if [ "$small_disk" = 1 ]; then
    dd if=/dev/zero of="$settings_dir/fill" bs=4096 >/dev/null 2>&1
    type_memo "typed on a full disk"
    run_silently "$setup" /S
    check_eq "full disk: the upgrade stops, with the code of a note that did not close" 3 "$RC"
    check "full disk: the note says why in its box" e2e_accept_message_box "$first_pid" 20
    answer_boxes "$first_pid"
    check "full disk: the note still runs" e2e_not e2e_exited "$first_pid"
    check "full disk: Pinlet.exe was not replaced" e2e_not replaced
    uninstall "$installed"
    check "full disk: at the uninstall the note says why in its box" \
        e2e_accept_message_box "$first_pid" 60
    answer_boxes "$first_pid"
    check "full disk: the uninstaller ends" e2e_wait_for 30 e2e_not uninstaller_runs
    check "full disk: the uninstaller left the program" test -f "$installed/Pinlet.exe"
    check "full disk: and its uninstaller" test -f "$installed/Uninstall.exe"
    check "full disk: and its uninstall entry" registry_value HKCU InstallLocation
    check "full disk: the note still runs" e2e_not e2e_exited "$first_pid"
    rm "$settings_dir/fill"
    # The note retries at its pace; a box it shows meanwhile is answered.
    saved_with_room() {
        [ -z "$(e2e_visible_window Pinlet "$first_pid")" ] ||
            e2e_accept_message_box "$first_pid" 1 2>/dev/null
        memo_is "$1"
    }
    check "with room again the note saves the memo" \
        e2e_wait_for 60 saved_with_room "typed on a full disk"
    answer_boxes "$first_pid"
else
    e2e_log "SKIP: a full disk for the note's settings needs root to mount a small file system"
fi

# An upgrade just after a memo was typed, before the note saved it by itself.
type_memo "typed before the upgrade"
run_silently "$setup" /S
check_eq "the upgrade over the running note ends with 0" 0 "$RC"
check "the note was closed" e2e_wait_for 20 e2e_exited "$first_pid"
check "with the memo saved" memo_is "typed before the upgrade"
check "the running program's file was replaced, in the same folder" replaced
check "the note runs again" wait_for_note

# An uninstall with the running note, just after a memo was typed.
type_memo "typed before the uninstall"
uninstall "$installed"
check_eq "the silent uninstaller ends with 0" 0 "$RC"
check "the uninstaller takes the program's folder away" e2e_wait_for 60 gone "$installed"
check "the note was closed" e2e_wait_for 20 e2e_exited "$pid"
check "with the memo saved" memo_is "typed before the uninstall"
check "the Start-menu entry is gone" gone "$menu/Pinlet.lnk"
check "and the uninstall entry" no_entry HKCU

# another_program FOLDER: files of another program, named as Pinlet's Qt files are.
another_program() {
    mkdir -p "$1/platforms" "$1/styles"
    echo other >"$1/other.dll"
    echo other >"$1/platforms/qother.dll"
    echo other >"$1/styles/qotherstyle.dll"
    echo other >"$1/notes.txt"
}
others_stay() {
    local file
    for file in other.dll platforms/qother.dll styles/qotherstyle.dll notes.txt; do
        [ -f "$1/$file" ] || { e2e_log "$1/$file is gone"; return 1; }
    done
}
# shared_folder_row WHAT BEFORE AFTER: installs into C:\Tools, with another program's files in
# it before the install (BEFORE 1) or put there after it (AFTER 1); expects Pinlet in its own
# folder inside C:\Tools when that held other files; uninstalls; the other files stay.
shared_folder_row() {
    local what=$1 before=$2 after=$3 folder=$tools
    rm -rf "$tools"
    mkdir -p "$tools"
    [ "$before" = 1 ] && another_program "$tools" && folder="$tools/Pinlet"
    run_silently "$setup" /S '/D=C:\Tools'
    check_eq "$what: the installer ends with 0" 0 "$RC"
    check "$what: Pinlet.exe is in $(basename "$folder")" test -f "$folder/Pinlet.exe"
    [ "$after" = 1 ] && another_program "$tools"
    uninstall "$folder"
    check_eq "$what: the uninstaller ends with 0" 0 "$RC"
    check "$what: Pinlet.exe is gone" e2e_wait_for 60 gone "$folder/Pinlet.exe"
    check "$what: Pinlet's files are gone" e2e_wait_for 60 gone "$folder/Uninstall.exe"
    check "$what: the other program's files stay" others_stay "$tools"
    if [ "$before" = 1 ]; then
        check "$what: Pinlet's own folder is gone" e2e_wait_for 60 gone "$folder"
    else
        check "$what: Pinlet's plugins are gone" gone "$folder/platforms/qwindows.dll"
    fi
}
shared_folder_row "a folder that held another program" 1 0
shared_folder_row "a folder another program moved into" 0 1
check "the user's settings stay" memo_is "typed before the uninstall"

# For all users, as an administrator may choose.
program_files="$drive_c/Program Files/Pinlet"
run_silently "$setup" /S /AllUsers
check_eq "for all users: the installer ends with 0" 0 "$RC"
check "for all users: Pinlet.exe is in Program Files" test -f "$program_files/Pinlet.exe"
check "for all users: the Start menu of all users has Pinlet" test -f "$all_users_menu/Pinlet.lnk"
check "for all users: the uninstall entry is the machine's" \
    e2e_output_is 'C:\Program Files\Pinlet' registry_value HKLM InstallLocation
check "for all users: none is the user's" no_entry HKCU
uninstall "$program_files"
check_eq "for all users: the uninstaller ends with 0" 0 "$RC"
check "for all users: the folder is gone" e2e_wait_for 60 gone "$program_files"
check "for all users: the Start-menu entry is gone" gone "$all_users_menu/Pinlet.lnk"
check "for all users: and the uninstall entry" no_entry HKLM

e2e_finish
