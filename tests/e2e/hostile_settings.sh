#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Settings files a hostile or careless environment leaves beside the program, each in a folder of
# its own: a FIFO, a link to a device node, a file that cannot be read, a folder, widths out of
# range, a Shift-JIS file with a comment, a folder whose name is not valid UTF-8; and a file
# shared with the world while the note runs: edited by hand, brought by a sync tool, changed on
# both sides, mended after the start could not read it, with a stray Latin-1 byte in a comment.
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1

# start FOLDER: starts the copy there as a user would; sets pid.
start() {
    e2e_start "$1" "${E2E_AS_USER[@]}"
    pid=$E2E_PID
}

# start_unreadable FOLDER: the start says it cannot read the file, then shows its information
# box; sets pid and note.
start_unreadable() {
    note=
    start "$1"
    e2e_accept_message_box "$pid" || return 1
    e2e_accept_information_box "$pid" || return 1
    note=$(e2e_windows Form1 "$pid" | head -1)
}

start_readable() {
    note=
    start "$1"
    e2e_accept_information_box "$pid" || return 1
    note=$(e2e_windows Form1 "$pid" | head -1)
}

# The note shows the defaults; once the user changed something, each close fails and keeps it
# open: the file cannot be read, so what the note writes could not be merged into it.
refuses_to_close() {
    e2e_close_window "$note"
    e2e_accept_message_box "$pid" && kill -0 "$pid" 2>/dev/null && e2e_is_viewable "$note"
}

declare -A made=(
    [fifo]='mkfifo "$dir/Pinlet.ini"'
    [device]='if [ "$(id -u)" -eq 0 ]; then mknod "$dir/zero" c 1 5; else ln -s /dev/zero "$dir/zero"; fi;
              ln -s "$dir/zero" "$dir/Pinlet.ini"'
    [unreadable]='printf "[form]\nleft=300\n[edit]\ntext=stored memo\n" >"$dir/Pinlet.ini"; chmod 000 "$dir/Pinlet.ini"'
    [folder]='mkdir "$dir/Pinlet.ini"'
)
# What still stands there after the closes were refused.
declare -A kept=(
    [fifo]='[ -p "$dir/Pinlet.ini" ]'
    [device]='[ -L "$dir/Pinlet.ini" ] && [ -c "$dir/zero" ]'
    [unreadable]='[ "$(stat -c %a "$dir/Pinlet.ini")" = 0 ] && [ "$(cat "$dir/Pinlet.ini")" = "$(printf "[form]\nleft=300\n[edit]\ntext=stored memo")" ]'
    [folder]='[ -d "$dir/Pinlet.ini" ]'
)
# How the user mends it.
declare -A mended=(
    [fifo]='rm "$dir/Pinlet.ini"'
    [device]='rm "$dir/Pinlet.ini"'
    [unreadable]='chmod 644 "$dir/Pinlet.ini"'
    [folder]='rmdir "$dir/Pinlet.ini"'
)
for kind in fifo device unreadable folder; do
    dir="$E2E_DIR/$kind"
    e2e_copy_program "$dir"
    eval "${made[$kind]}"
    start_unreadable "$dir"
    check "$kind: the start says it cannot read the file, then goes on" [ -n "$note" ]
    [ -n "$note" ] || { kill -KILL "$pid"; continue; }
    check_eq "$kind: the note shows the defaults" "100 100 200 20" "$(e2e_geometry "$note")"
    xdotool windowmove "$note" 150 120
    e2e_wait_for 5 e2e_output_is "150 120" e2e_place "$note"
    check "$kind: a close fails and keeps the note" refuses_to_close
    check "$kind: the file is left as it was" eval "${kept[$kind]}"
    eval "${mended[$kind]}"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check "$kind: once mended, the close ends the note" e2e_exited "$pid"
done
# A value of a settings file, read only from a regular file (a FIFO would block the reading).
value_of() { [ -f "$1" ] && e2e_value "$@"; }

# What each close wrote once the file was mended.
check_eq "fifo: the close then writes a new file" 150 "$(value_of "$E2E_DIR/fifo/Pinlet.ini" form left)"
check "device: the device node is still one" [ -c "$E2E_DIR/device/zero" ]
check_eq "unreadable: the close writes only the move, so the stored memo stays" \
    "150|stored memo" "$(value_of "$E2E_DIR/unreadable/Pinlet.ini" form left)|$(
        value_of "$E2E_DIR/unreadable/Pinlet.ini" edit text)"
check "folder: the close then writes a file" [ -f "$E2E_DIR/folder/Pinlet.ini" ]

# Widths out of the slider's range.
for row in "0 20" "-5 20" "40000 1000"; do
    read -r stored expected <<<"$row"
    dir="$E2E_DIR/width$stored"
    e2e_copy_program "$dir"
    printf '[form]\nwidth=%s\n' "$stored" >"$dir/Pinlet.ini"
    start_readable "$dir"
    check "width $stored: the note starts" [ -n "$note" ]
    [ -n "$note" ] || { kill -KILL "$pid"; continue; }
    e2e_wait_for 5 e2e_output_is "100 100 $expected 20" e2e_geometry "$note"
    check_eq "width $stored: the note is shown $expected wide in its place" \
        "100 100 $expected 20" "$(e2e_geometry "$note")"
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
    check_eq "width $stored: the close writes $expected" "$expected" "$(e2e_value "$dir/Pinlet.ini" form width)"
done

# A Shift-JIS file written on a Japanese Windows, with a comment: read as such, written back as such.
dir="$E2E_DIR/sjis"
e2e_copy_program "$dir"
printf '; メモ帳のコメント\n[form]\nleft=300\n[edit]\ntext=買い物メモ\n' | iconv -f UTF-8 -t CP932 >"$dir/Pinlet.ini"
start_readable "$dir"
check "Shift-JIS: the note starts" [ -n "$note" ]
[ -n "$note" ] || e2e_finish || exit 1
e2e_wait_for 5 e2e_output_is "300 100" e2e_place "$note"
check_eq "Shift-JIS: the place is read" "300 100" "$(e2e_place "$note")"
xdotool windowmove "$note" 310 120
e2e_wait_for 5 e2e_output_is "310 120" e2e_place "$note"
e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$pid"
check "Shift-JIS: written back in Shift-JIS" iconv -f CP932 -t UTF-8 "$dir/Pinlet.ini" -o "$E2E_DIR/sjis.txt"
not_utf8() { ! iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }
check "Shift-JIS: not as UTF-8" not_utf8 "$dir/Pinlet.ini"
check_eq "Shift-JIS: the comment is kept" "; メモ帳のコメント" "$(head -1 "$E2E_DIR/sjis.txt")"
check_eq "Shift-JIS: the memo is kept" "買い物メモ" "$(e2e_value "$E2E_DIR/sjis.txt" edit text)"
check_eq "Shift-JIS: the new place is written" 310 "$(e2e_value "$E2E_DIR/sjis.txt" form left)"

# A folder named in Shift-JIS (an archive from Windows unpacked here): not valid UTF-8.
dir="$E2E_DIR/"$'\x83\x81\x83\x82'
root_file_before=$(stat -c %Y /Pinlet.ini 2>/dev/null || echo none)
e2e_copy_program "$dir"
printf '[form]\nleft=300\ntop=200\n' >"$dir/Pinlet.ini"
start_readable "$dir"
check "folder in Shift-JIS: the note starts" [ -n "$note" ]
[ -n "$note" ] || e2e_finish || exit 1
e2e_wait_for 5 e2e_output_is "300 200" e2e_place "$note"
check_eq "folder in Shift-JIS: the note reads its own file" "300 200" "$(e2e_place "$note")"
xdotool windowmove "$note" 320 210
e2e_wait_for 5 e2e_output_is "320 210" e2e_place "$note"
e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$pid"
check_eq "folder in Shift-JIS: and writes it" 320 "$(e2e_value "$dir/Pinlet.ini" form left)"
check_eq "folder in Shift-JIS: nothing is written at the root" "$root_file_before" \
    "$(stat -c %Y /Pinlet.ini 2>/dev/null || echo none)"

# --- The file shared with the world while the note runs ----------------------------------------

# The note's memo, as the X selection offers it once all of it is selected.
note_text() {
    e2e_focus "$note" || return 1
    xdotool key ctrl+a
    xclip -o -selection primary 2>/dev/null
}

# settled FILE KEY VALUE: the file's [form] or [edit] KEY says VALUE.
settled() { [ "$(e2e_value "$1" "$2" "$3")" = "$4" ]; }

move_note() {
    xdotool windowmove "$note" "$1" "$2"
    e2e_wait_for 5 e2e_output_is "$1 $2" e2e_place "$note"
}

close_note() {
    e2e_close_window "$note"
    e2e_wait_for 10 e2e_exited "$pid"
}

# sed -i replaces the file by a rename, as editors and sync tools do. The idle note takes the new
# memo; a move afterwards writes the place and keeps that memo.
row_edited_by_hand() {
    local dir="$E2E_DIR/edited" file
    file="$dir/Pinlet.ini"
    e2e_copy_program "$dir"
    printf '[form]\nleft=300\ntop=200\n[edit]\ntext=A\n' >"$file"
    start_readable "$dir" || { check "edited by hand: the note starts" false; return; }
    sed -i 's/^text=.*/text=B/' "$file"
    check "edited by hand: the idle note shows the new memo" e2e_wait_for 3 e2e_output_is B note_text
    move_note 330 220
    check "edited by hand: the move is saved" e2e_wait_for 6 settled "$file" form left 330
    check_eq "edited by hand: and the memo edited by hand is kept" B "$(e2e_value "$file" edit text)"

    # The note moved and not yet saved when a sync tool brings the other machine's copy: the close
    # writes the move into that copy and keeps its memo. The note is held still meanwhile, so that
    # its autosave cannot come first.
    move_note 340 230
    kill -STOP "$pid"
    printf '; synced\n[form]\nleft=300\ntop=200\n[edit]\ntext=C from the other machine\n' >"$dir/sync.tmp"
    mv "$dir/sync.tmp" "$file"
    kill -CONT "$pid"
    close_note
    check_eq "synced: the close writes the move and keeps the other machine's memo" \
        "; synced|340 230|C from the other machine" \
        "$(head -1 "$file")|$(e2e_value "$file" form left) $(e2e_value "$file" form top)|$(e2e_value "$file" edit text)"
}

# The memo typed in the note and changed in the file before the note saved: the note's memo is
# written, the file's is kept in a copy beside it.
row_both_sides() {
    local dir="$E2E_DIR/both" file copies
    file="$dir/Pinlet.ini"
    e2e_copy_program "$dir"
    printf '[edit]\ntext=A\n' >"$file"
    start_readable "$dir" || { check "both sides: the note starts" false; return; }
    e2e_focus "$note"
    xdotool key ctrl+a
    xdotool type mine
    kill -STOP "$pid"
    sed -i 's/^text=.*/text=theirs/' "$file"
    kill -CONT "$pid"
    close_note
    check_eq "both sides: the note's memo is written" mine "$(e2e_value "$file" edit text)"
    copies=$(find "$dir" -maxdepth 1 -name 'Pinlet (conflict *).ini')
    check_eq "both sides: one copy keeps the other memo" 1 "$(printf '%s' "$copies" | grep -c .)"
    check_eq "both sides: the copy holds it" theirs "$(e2e_value "$copies" edit text)"
}

# Unreadable at the start, mended while the note runs: the idle note takes what the file holds,
# and a move then writes only the place.
row_mended() {
    local dir="$E2E_DIR/mended" file
    file="$dir/Pinlet.ini"
    e2e_copy_program "$dir"
    printf '[form]\nleft=300\n[edit]\ntext=stored memo\ncolorF=-16776961\n' >"$file"
    chmod 000 "$file"
    start_unreadable "$dir" || { check "mended: the note starts" false; return; }
    chmod 644 "$file"
    check "mended: the note takes the stored memo" e2e_wait_for 3 e2e_output_is "stored memo" note_text
    check_eq "mended: and the stored place" 300 "$(e2e_place "$note" | cut -d' ' -f1)"
    move_note 350 140
    check "mended: the move is saved" e2e_wait_for 6 settled "$file" form left 350
    check_eq "mended: the stored memo and colour stay" "stored memo|-16776961" \
        "$(e2e_value "$file" edit text)|$(e2e_value "$file" edit colorF)"
    close_note
    check "mended: the close ends the note" e2e_exited "$pid"

    # Unreadable and untouched: nothing to write, so the close ends the note without a box.
    dir="$E2E_DIR/untouched"
    e2e_copy_program "$dir"
    mkdir "$dir/Pinlet.ini"
    start_unreadable "$dir" || { check "untouched: the note starts" false; return; }
    close_note
    check "untouched, unreadable: the close ends the note without a box" e2e_exited "$pid"
}

# One Latin-1 byte in a comment: the UTF-8 memo still reads as UTF-8, the comment stays byte for
# byte, and a memo typed with characters Latin-1 has not is written as UTF-8.
row_stray_byte() {
    local dir="$E2E_DIR/stray" file
    file="$dir/Pinlet.ini"
    e2e_copy_program "$dir"
    printf '[form]\nleft=300\n[edit]\ntext=会議は月曜 café\n' >"$file"
    printf '; r\xe9sum\xe9\n' >>"$file"
    printf '; r\xe9sum\xe9\n' >"$dir/comment"
    start_readable "$dir" || { check "stray byte: the note starts" false; return; }
    check_eq "stray byte: the memo reads as UTF-8" "会議は月曜 café" "$(note_text)"
    printf '火曜' | xclip -selection clipboard 2>/dev/null
    xdotool key End ctrl+v
    check "stray byte: the typed memo is saved" \
        e2e_wait_for 6 settled "$file" edit text "会議は月曜 café火曜"
    close_note
    check "stray byte: the comment is kept byte for byte" cmp -s <(tail -1 "$file") "$dir/comment"
    check_eq "stray byte: the rest is UTF-8, not UTF-16" "[form]" "$(head -1 "$file")"
}

row_edited_by_hand
row_both_sides
row_mended
row_stray_byte

e2e_finish
