#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Faults while the note saves, against the real program: a full disk on the autosave and on the
# close, closes by several routes while the close's error box is open, then the space freed and
# the close saving; a file-size limit; a folder that takes no new file while the file can be
# written; each close signal saving; an unchanged note on read-only media; a folder renamed, then
# one deleted, while the note runs; a memo over the limit of what a start reads.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
# The notes' state folder, where their rescue files go: the test's own.

# A small file system of its own for the full disk (root only, as in CI); removed on exit.
disk="$E2E_DIR/disk"
cleanup() {
    local p
    for p in ${E2E_PIDS:-}; do kill -KILL "$p" 2>/dev/null; done
    for p in ${E2E_PIDS:-}; do e2e_wait_for 5 e2e_exited "$p"; done
    mountpoint -q "$disk" && umount -l "$disk"
    mountpoint -q "$E2E_DIR/media" && umount -l "$E2E_DIR/media"
    [ -d "$E2E_DIR/readonly" ] && chmod 755 "$E2E_DIR/readonly"
    e2e_teardown
}
trap cleanup EXIT

old_file() {
    printf '; my notes\n[form]\ntop=300\nleft=400\n[edit]\ntext=the old memo\n' >"$1/Pinlet.ini"
}
old_content=$(printf '; my notes\n[form]\ntop=300\nleft=400\n[edit]\ntext=the old memo')

# start FOLDER [PREFIX...]: starts the copy there, under PREFIX (setpriv, a shell with a limit);
# waits for the end of its first show; sets pid and note. A note that does not start ends the
# test: nothing after it could be checked.
start() {
    note=
    e2e_start_note "$@" && note=$E2E_NOTE
    pid=$E2E_PID
    [ -n "$note" ] || { check "the note in $1 starts" false; e2e_finish; exit 1; }
}

box_of() { e2e_visible_window Pinlet "$1"; }

move_to() {
    xdotool windowmove "$note" "$1" "$2"
    e2e_wait_for 5 e2e_output_is "$1 $2" e2e_place "$note"
}

alive_and_shown() { kill -0 "$pid" 2>/dev/null && e2e_is_viewable "$note"; }

# --- A full disk -------------------------------------------------------------------------------
if [ "$(id -u)" -eq 0 ] && mkdir -p "$disk" &&
    mount -t tmpfs -o size=$((2 * $(stat -c %s "$E2E_PINLET") / 1024 + 512))k tmpfs "$disk"; then
    dir="$disk/note"
    e2e_copy_program "$dir"
    old_file "$dir"
    start "$dir"
    # Fill what is left.
    dd if=/dev/zero of="$disk/fill" bs=4096 >/dev/null 2>&1
    disk_full() { ! printf x >"$disk/probe" 2>/dev/null || [ ! -s "$disk/probe" ]; }
    check "full disk: the disk is full" disk_full
    rm -f "$disk/probe"

    silent_and_whole() { e2e_not e2e_prints box_of "$pid" && [ "$(cat "$dir/Pinlet.ini")" = "$old_content" ]; }
    # Moving the note makes the autosave write two seconds later; it fails without a word.
    move_to 500 350
    ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; } # user and system, in 1/100 s
    cpu_before=$(ticks)
    check "full disk: the autosave says nothing and leaves the file whole" \
        e2e_holds 4 silent_and_whole
    # It rests meanwhile: tried again after a back-off, not in a loop, and its reason said once.
    check "full disk: the failing autosave leaves the CPU at rest" [ $(($(ticks) - cpu_before)) -lt 40 ]
    check_eq "full disk: the reason is logged once" 1 "$(grep -c 'cannot save' "$dir/stderr.log")"

    # The window manager's close fails, says so, and keeps the note.
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_prints box_of "$pid"
    check "full disk: the close shows the error box" [ -n "$(box_of "$pid")" ]
    check_eq "full disk: the file is whole" "$old_content" "$(cat "$dir/Pinlet.ini")"

    # Every other route while the box is open: the note stays.
    for route in TERM HUP INT; do kill -"$route" "$pid"; done
    xdotool keydown ctrl+alt+x
    e2e_close_window "$note"
    check "full disk: closes while the box is open leave the note" e2e_holds 2 alive_and_shown
    xdotool keyup ctrl+alt+x
    e2e_accept_message_box "$pid"
    check "full disk: after the box the note is still shown" e2e_holds 1 alive_and_shown
    check_eq "full disk: the file is still whole" "$old_content" "$(cat "$dir/Pinlet.ini")"

    # Space freed: the next close saves.
    rm "$disk/fill"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check "full disk: once there is room the close ends the note" e2e_exited "$pid"
    check_eq "full disk: and saves its place" "500 350" \
        "$(e2e_value "$dir/Pinlet.ini" form left) $(e2e_value "$dir/Pinlet.ini" form top)"
    check_eq "full disk: keeping the rest" "; my notes|the old memo" \
        "$(head -1 "$dir/Pinlet.ini")|$(e2e_value "$dir/Pinlet.ini" edit text)"

    # A read-only folder on a full disk: the file is written in place, and what cannot be written
    # whole is put back as it was.
    dir="$disk/readonly"
    e2e_copy_program "$dir"
    old_file "$dir"
    # 4090 bytes: the file fills its first page of the disk, and the new content needs a second.
    printf '; %04027d\n' 0 >>"$dir/Pinlet.ini"
    page_content=$(cat "$dir/Pinlet.ini")
    chmod 555 "$dir"
    start "$dir" "${E2E_AS_USER[@]}"
    dd if=/dev/zero of="$disk/fill" bs=4096 >/dev/null 2>&1
    move_to 530 380
    # A save writes only what changed: a longer memo is what needs the second page.
    e2e_focus "$note"
    xdotool key End
    xdotool type 0123456789
    e2e_close_window "$note"
    check "read-only folder, full disk: the close fails with the error box" e2e_accept_message_box "$pid"
    check "read-only folder, full disk: the note is still shown" alive_and_shown
    check_eq "read-only folder, full disk: the file is as it was" "$page_content" "$(cat "$dir/Pinlet.ini")"
    rm "$disk/fill"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check_eq "read-only folder, full disk: once there is room the close saves" "530 380|; my notes" \
        "$(e2e_value "$dir/Pinlet.ini" form left) $(e2e_value "$dir/Pinlet.ini" form top)|$(head -1 "$dir/Pinlet.ini")"
    chmod 755 "$dir"
else
    e2e_log "SKIP: the full disk needs root to mount a small file system"
fi

# --- A file-size limit (ulimit -f), which needs no root ----------------------------------------
dir="$E2E_DIR/limit"
e2e_copy_program "$dir"
old_file "$dir"
# The file as it stands is read whole; any new one is larger than the limit's 1 KiB.
printf '; %01000d\n' 0 >>"$dir/Pinlet.ini"
limited_content=$(cat "$dir/Pinlet.ini")
start "$dir" bash -c 'ulimit -f 1 && exec "$0"'
move_to 510 360
e2e_close_window "$note"
check "file-size limit: the close fails with the error box" e2e_accept_message_box "$pid"
check "file-size limit: the note is still shown" alive_and_shown
check_eq "file-size limit: the file is whole" "$limited_content" "$(cat "$dir/Pinlet.ini")"
kill -KILL "$pid"

# --- A folder that takes no new file, the file writable (read-only folder, another's folder) ---
dir="$E2E_DIR/readonly"
e2e_copy_program "$dir"
old_file "$dir"
: >"$dir/stdout.log"
: >"$dir/stderr.log"
chmod 555 "$dir"
start "$dir" "${E2E_AS_USER[@]}"
move_to 520 370
e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$pid"
check "read-only folder: the close ends the note" e2e_exited "$pid"
check_eq "read-only folder: the file is written in place" "520 370|the old memo|; my notes" \
    "$(e2e_value "$dir/Pinlet.ini" form left) $(e2e_value "$dir/Pinlet.ini" form top)|$(
        e2e_value "$dir/Pinlet.ini" edit text)|$(head -1 "$dir/Pinlet.ini")"
chmod 755 "$dir"

# --- Each close signal saves ---------------------------------------------------------------------
x=600
for sig in TERM HUP INT; do
    dir="$E2E_DIR/sig$sig"
    e2e_copy_program "$dir"
    start "$dir"
    x=$((x + 10))
    move_to "$x" 400
    kill -"$sig" "$pid"
    e2e_wait_for 10 e2e_exited "$pid"
    check "SIG$sig ends the note" e2e_exited "$pid"
    check_eq "SIG$sig saves its place" "$x 400" \
        "$(e2e_value "$dir/Pinlet.ini" form left) $(e2e_value "$dir/Pinlet.ini" form top)"
done

# --- Read-only media: a note with nothing to write closes without a box ----------------------------
row_read_only_media() {
    local media="$E2E_DIR/media" source="$E2E_DIR/media-source" logs="$E2E_DIR/media-logs"
    if [ "$(id -u)" -ne 0 ]; then
        e2e_log "SKIP: read-only media needs root to mount"
        return
    fi
    e2e_copy_program "$source"
    old_file "$source"
    # The program's output goes through links to a folder that can be written.
    mkdir -p "$logs" "$media"
    ln -s "$logs/stdout.log" "$source/stdout.log"
    ln -s "$logs/stderr.log" "$source/stderr.log"
    if ! mount --bind "$source" "$media" || ! mount -o remount,bind,ro "$media"; then
        check "read-only media: the folder is mounted read-only" false
        return
    fi
    start "$media"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check "read-only media: an unchanged note closes without a box" e2e_exited "$pid"
    check_eq "read-only media: the file is as it was" "$old_content" "$(cat "$media/Pinlet.ini")"

    # A note that did change something still says it cannot write, and stays.
    start "$media"
    move_to 540 390
    e2e_close_window "$note"
    check "read-only media: a changed note's close shows the error box" e2e_accept_message_box "$pid"
    check "read-only media: and the note stays" alive_and_shown
    kill -KILL "$pid"
    e2e_wait_for 10 e2e_exited "$pid"
    umount "$media"
}

# --- A memo the note would write past what a start reads ---------------------------------------
# 36 MB of Latin-1 text ("café " over and over: not CP932 either), and one character Latin-1 has
# not: the file would become 72 MB of UTF-16.
row_memo_over_limit() {
    local dir="$E2E_DIR/huge" size
    e2e_copy_program "$dir"
    { printf '[edit]\ntext='; yes "$(printf 'caf\351')" | tr '\n' ' ' | head -c 36000000; printf '\n'; } >"$dir/Pinlet.ini"
    size=$(stat -c %s "$dir/Pinlet.ini")
    E2E_START_SECONDS=90 start "$dir"
    printf 'あ' | xclip -selection clipboard 2>/dev/null
    e2e_focus "$note"
    xdotool key End ctrl+v
    silent_and_unchanged() { e2e_not e2e_prints box_of "$pid" && [ "$(stat -c %s "$dir/Pinlet.ini")" = "$size" ]; }
    check "memo over the limit: the autosave writes nothing and says nothing" e2e_holds 4 silent_and_unchanged
    e2e_close_window "$note"
    # The close waits for a save of the 36 MB memo that may be running, and makes its own: in
    # the debug and sanitizer builds, beside other tests, each of them takes many seconds.
    check "memo over the limit: the close says so" e2e_accept_message_box "$pid" 90
    check "memo over the limit: the note stays with the memo in it" alive_and_shown
    check_eq "memo over the limit: the file is as it was" "$size" "$(stat -c %s "$dir/Pinlet.ini")"
    # Shortened again (the paste undone): nothing left to write, and the close ends the note.
    e2e_focus "$note"
    xdotool key ctrl+z
    e2e_close_window "$note"
    e2e_wait_for 90 e2e_exited "$pid"
    check "memo over the limit: once shortened, the close ends the note" e2e_exited "$pid"
}


# --- The rescue file: what a note holds when the system ends it and its file cannot be saved ----
# The rescue file of the note in DIR: the one whose first lines name its settings file.
rescue_of() { grep -l -F "$1/Pinlet.ini" "$XDG_STATE_HOME"/Pinlet/Pinlet-rescue-*.ini 2>/dev/null | head -1; }

# A folder and a settings file that the note cannot write (DIR), its logs made beforehand.
unwritable_note_folder() {
    e2e_copy_program "$1"
    old_file "$1"
    : >"$1/stdout.log"
    : >"$1/stderr.log"
    chmod 444 "$1/Pinlet.ini"
    chmod 555 "$1"
}

# Types TEXT at the end of the memo of the note in DIR, and waits until the autosave has failed
# on it: the note has taken every key by then.
type_and_fail_to_save() {
    e2e_focus "$note" || return 1
    xdotool key End
    xdotool type "$2"
    e2e_wait_for 10 grep -q 'cannot save' "$1/stderr.log"
}

row_rescue_on_a_signal() {
    local dir="$E2E_DIR/rescue-term" rescue
    unwritable_note_folder "$dir"
    start "$dir" "${E2E_AS_USER[@]}"
    check "rescue, SIGTERM: the autosave fails" type_and_fail_to_save "$dir" " typed before the end"
    # The system's close: SIGTERM, and SIGKILL a little later while the close's box waits.
    kill -TERM "$pid"
    check "rescue, SIGTERM: the failing close shows the error box" e2e_wait_for 10 e2e_prints box_of "$pid"
    kill -KILL "$pid"
    e2e_wait_for 10 e2e_exited "$pid"
    rescue=$(rescue_of "$dir")
    check "rescue, SIGTERM: a rescue file names the settings file" [ -n "$rescue" ]
    check_eq "rescue, SIGTERM: it holds every typed key" "the old memo typed before the end" \
        "$(e2e_value "$rescue" edit text)"
    check_eq "rescue, SIGTERM: it is the user's alone" 600 "$(stat -c %a "$rescue")"
    check_eq "rescue, SIGTERM: the settings file is as it was" "$old_content" "$(cat "$dir/Pinlet.ini")"

    # The next start says where the rescue is, and neither takes nor removes it.
    chmod 755 "$dir"
    chmod 644 "$dir/Pinlet.ini"
    start "$dir"
    check "rescue, next start: a box tells of the rescue file" e2e_accept_message_box "$pid"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check_eq "rescue, next start: the settings file's memo stays" "the old memo" \
        "$(e2e_value "$dir/Pinlet.ini" edit text)"
    check "rescue, next start: the rescue file stays" [ -f "$rescue" ]
}

# --- Steady typing, saved every two seconds --------------------------------------------------
# A word every 1.2 s leaves the note never two seconds quiet; killed after seven seconds, it has
# saved all but what came in the last two.
steady_typing_then_killed() {
    local dir="$E2E_DIR/typing" typed="" word rhythm saved
    e2e_copy_program "$dir"
    start "$dir"
    e2e_focus "$note" || { check "steady typing: the note has the focus" false; return; }
    xdotool key ctrl+a BackSpace
    for word in one two three four five six; do
        xdotool type "$word,"
        typed+="$word,"
        # The typist's rhythm, not a wait for the program.
        e2e_deadline rhythm 1.2
        while e2e_before "$rhythm"; do sleep 0.05; done
    done
    kill -KILL "$pid"
    e2e_wait_for 10 e2e_exited "$pid"
    saved=$(e2e_value "$dir/Pinlet.ini" edit text)
    # At least the words typed 3.6 s before the kill: two seconds and a busy machine's slack.
    check "steady typing: saved while typing, losing at most the last seconds [$saved]" \
        eval '[[ $typed == "$saved"* && $saved == one,two,three,four,* ]]'
}

# --- The X server killed under a typing note ---------------------------------------------------
# The X server goes away (a crashed session, a killed display) a moment after a word was typed:
# the note ends and saves the word first. It takes the test's X server down: the last row.
x_server_killed_under_a_typing_note() {
    local dir="$E2E_DIR/xkill" typed="" piece drawn=-1 before=0 unsaved=false
    local unwritable="$E2E_DIR/xkill-unwritable" unwritable_pid rescue
    # Beside it, a note whose file cannot be saved: what it holds goes to its rescue file.
    unwritable_note_folder "$unwritable"
    start "$unwritable" "${E2E_AS_USER[@]}"
    unwritable_pid=$pid
    check "X server killed, rescue: the autosave fails" \
        type_and_fail_to_save "$unwritable" " typed before the display went"

    e2e_copy_program "$dir"
    start "$dir"
    e2e_focus "$note" || { check "X server killed: the note has the focus" false; return; }
    xdotool key ctrl+a BackSpace
    # The note holds what was typed once it draws it whole: the rightmost dark column of the
    # note has moved past where it was and stopped moving.
    text_drawn() {
        local end
        end=$(import -window "$note" -colorspace gray -depth 8 -compress none pgm:- 2>/dev/null |
            awk 'NR == 2 { width = $1 } NR <= 3 { next }
                 { for (i = 1; i <= NF; i++) { if ($i < 100 && n % width > last) last = n % width; n++ } }
                 END { print last + 0 }')
        [ "$end" -gt $((before + 8)) ] && [ "$end" = "$drawn" ] && return 0
        drawn=$end
        return 1
    }
    # The kill comes before the autosave has written what was typed; on a machine so busy that
    # the autosave came first, one more piece is typed.
    for piece in kept,at,the,end ,2 ,3; do
        xdotool type "$piece"
        typed+=$piece
        e2e_wait_for 20 text_drawn
        before=$drawn
        [ "$(e2e_value "$dir/Pinlet.ini" edit text 2>/dev/null)" != "$typed" ] &&
            unsaved=true && break
        e2e_log "X server killed: the autosave wrote [$typed] first; once more"
    done
    check "X server killed: what was typed last is not saved yet" $unsaved
    kill -KILL "$E2E_XVFB_PID"
    e2e_wait_for 10 e2e_exited "$pid"
    check "X server killed: the note ends" e2e_exited "$pid"
    check_eq "X server killed: what was typed last is saved" "$typed" \
        "$(e2e_value "$dir/Pinlet.ini" edit text)"
    e2e_wait_for 10 e2e_exited "$unwritable_pid"
    rescue=$(rescue_of "$unwritable")
    check "X server killed, rescue: a rescue file names the settings file" [ -n "$rescue" ]
    check_eq "X server killed, rescue: it holds every typed key" \
        "the old memo typed before the display went" "$(e2e_value "$rescue" edit text)"
    check_eq "X server killed, rescue: it is the user's alone" 600 "$(stat -c %a "$rescue")"
}

# --- The folder renamed, then deleted, while the note runs -----------------------------------------
row_folder_moved_and_deleted() {
    local dir="$E2E_DIR/portable"
    e2e_copy_program "$dir"
    old_file "$dir"
    start "$dir"
    mv "$dir" "$dir-moved"
    e2e_focus "$note"
    xdotool key End
    xdotool type " typed after the move"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check "moved folder: the close ends the note" e2e_exited "$pid"
    check_eq "moved folder: the memo is saved in the folder where it now is" \
        "the old memo typed after the move" "$(e2e_value "$dir-moved/Pinlet.ini" edit text)"
    check "moved folder: the old folder is not made again" [ ! -e "$dir" ]

    dir="$E2E_DIR/deleted"
    e2e_copy_program "$dir"
    old_file "$dir"
    start "$dir"
    rm -rf "$dir"
    e2e_focus "$note"
    xdotool type "x"
    e2e_close_window "$note"
    check "deleted folder: the close says so" e2e_accept_message_box "$pid"
    check "deleted folder: and the note stays" alive_and_shown
    check "deleted folder: the folder is not made again" [ ! -e "$dir" ]
    kill -KILL "$pid"
    e2e_wait_for 10 e2e_exited "$pid"
}

row_read_only_media
row_rescue_on_a_signal
row_folder_moved_and_deleted
row_memo_over_limit
steady_typing_then_killed
x_server_killed_under_a_typing_note # takes the X server down: keep it last

e2e_finish
