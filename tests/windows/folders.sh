#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Folders and files the note cannot write, under wine, with the portable zip: unpacked onto a
# read-only mount (as into "C:\Program Files"), the copy keeps its settings in %APPDATA%\Pinlet
# as an installed one does, says so in its log, and --close ends it with its memo saved there. A
# Pinlet.ini made read-only takes no save and gathers no copies beside it; writable again, it
# takes the memo. A lock file another user owns is passed over.
# Wine runs as root here, and root writes whatever chmod says: a folder it cannot write is a
# read-only bind mount.
# Run by scripts/test-windows.sh after scripts/package-windows.sh (see e2e_begin.sh).
# shellcheck source=tests/windows/e2e_begin.sh
source "$(dirname "$0")/e2e_begin.sh" 'Pinlet-*-windows-x64.zip' "portable zip"
zip=$PINLET_BINARY
# shellcheck source=tests/windows/copies.sh
source "$here/copies.sh"

mounted=
# The mount goes before the folder under it, once the programs started from it have ended.
end_mount() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    umount "$mounted" || umount -l "$mounted"
}
trap '[ -z "$mounted" ] || end_mount; rm -rf "$appdata_pinlet"; cleanup' EXIT
rm -rf "$appdata_pinlet"

readonly_copy="$E2E_DIR/read-only"
copy_unpack "$zip" "$readonly_copy" || exit 1
if ! mount --bind "$readonly_copy" "$readonly_copy" 2>"$E2E_DIR/mount.log"; then
    echo "SKIP: no bind mount here (the run needs root): $(cat "$E2E_DIR/mount.log")"
    exit 0
fi
mounted=$readonly_copy
mount -o remount,bind,ro "$readonly_copy" || exit 1
check "the copy's folder takes no file" e2e_not touch "$readonly_copy/probe"

check "the note in a read-only folder starts" copy_up "$readonly_copy"
pid=$COPY_PID note=$COPY_NOTE
check "it takes the keys" copy_ready "$note" "文字テスト"
xdotool key ctrl+a type --delay 30 "kept in appdata"
check "its memo is saved in %APPDATA%\\Pinlet\\Pinlet.ini" \
    e2e_wait_for 20 ini_memo_is "$appdata_pinlet/Pinlet.ini" "kept in appdata"
check "the log says where the settings are kept" \
    bash -c 'grep -q "cannot be written.*AppData.*Pinlet.ini" "$1"' _ "$readonly_copy.log.err" ||
    e2e_log "it said: $(copy_said "$readonly_copy")"
[ "$E2E_FAILED" -eq 0 ] || e2e_log "the note said: $(copy_said "$readonly_copy")"
copy_run "$readonly_copy" --close
check_eq "--close ends with 0" 0 "$RC"
check "--close ends the note" e2e_wait_for 20 e2e_exited "$pid"
check "the memo stays in %APPDATA%\\Pinlet" ini_memo_is "$appdata_pinlet/Pinlet.ini" "kept in appdata"

# Pinlet.ini made read-only (wine shows a file without write permission as read-only).
writable_copy="$E2E_DIR/writable"
copy_unpack "$zip" "$writable_copy" || exit 1
ini="$writable_copy/Pinlet.ini"
check "a copy in a writable folder starts" copy_up "$writable_copy"
pid=$COPY_PID note=$COPY_NOTE
check "it takes the keys" copy_ready "$note" "文字テスト"
xdotool key ctrl+a type --delay 30 "before"
check "its memo is saved beside it" e2e_wait_for 20 ini_memo_is "$ini" "before"
files_before=$(ls -A "$writable_copy")
chmod a-w "$ini"
check "it takes the keys again" copy_ready "$note" "before"
xdotool key End type --delay 30 " and after"
# Each autosave tries, fails and rests: nothing may gather beside the file meanwhile (the one
# new file a try writes is there while it tries).
same_files() { [ "$(ls -A "$writable_copy")" = "$files_before" ]; }
at_most_one_new_file() { [ "$(comm -13 <(echo "$files_before") <(ls -A "$writable_copy") | wc -l)" -le 1 ]; }
check "the read-only file gathers no copies beside it" e2e_holds 8 at_most_one_new_file ||
    e2e_log "the folder holds: $(ls -A "$writable_copy")"
check "and keeps what it held" ini_memo_is "$ini" "before"
chmod u+w "$ini"
# A failing save rests before it tries again, longer after each failure.
check "writable again, it takes the memo at a later try" \
    e2e_wait_for 90 ini_memo_is "$ini" "before and after"
copy_run "$writable_copy" --close
check_eq "--close ends with 0" 0 "$RC"
check "the note ends" e2e_wait_for 20 e2e_exited "$pid"
check "and nothing left beside the file" same_files

# A lock file another user owns (wine takes the file's Unix owner for its owner): passed over,
# said in the log, and the note still starts and closes.
foreign_copy="$E2E_DIR/foreign-lock"
copy_unpack "$zip" "$foreign_copy" || exit 1
printf 'socket \\\\.\\pipe\\someone-elses\n' >"$foreign_copy/Pinlet.ini.lock"
chown 4242:4242 "$foreign_copy/Pinlet.ini.lock"
check "a note beside another user's lock file starts" copy_up "$foreign_copy"
pid=$COPY_PID
check "its log says the lock file is not trusted" \
    bash -c 'grep -q "is another user.s and is not trusted" "$1"' _ "$foreign_copy.log.err" ||
    e2e_log "it said: $(copy_said "$foreign_copy")"
copy_run "$foreign_copy" --close
check_eq "--close ends with 0" 0 "$RC"
check "--close ends the note" e2e_wait_for 20 e2e_exited "$pid"
check "the other user's lock file is left as it was" \
    bash -c '[ "$(stat -c %u "$1")" = 4242 ] && grep -q someone-elses "$1"' _ \
    "$foreign_copy/Pinlet.ini.lock"

e2e_finish
