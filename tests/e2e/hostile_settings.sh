#!/usr/bin/env bash
# Settings files a hostile or careless environment leaves beside the program, each in a folder of
# its own: a FIFO, a link to a device node, a file that cannot be read, a folder, widths out of
# range, a Shift-JIS file with a comment, and a folder whose name is not valid UTF-8.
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

# The note shows the defaults, and each close fails and keeps it open.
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
check_eq "fifo: the close then writes a new file" 100 "$(value_of "$E2E_DIR/fifo/Pinlet.ini" form left)"
check "device: the device node is still one" [ -c "$E2E_DIR/device/zero" ]
check_eq "unreadable: the note held only the defaults, so the stored memo stays" \
    "stored memo" "$(value_of "$E2E_DIR/unreadable/Pinlet.ini" edit text)"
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

e2e_finish
