#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Another program rewrites the settings file by a new file renamed over it every few milliseconds
# while the note is typed into, moved and resized for half a minute. At the end every value it
# wrote is in the file or superseded by its own later one (none undone by the note), and every
# key the note wrote is there too.
#
# One moment is let through, and only when it was seen: the writer's swap that finds the note's
# newer write leaves its own file, which lacks that write, in place until its next swap puts the
# two together. An idle note takes a file that has held still for its gathering time (200 ms) as a
# change on disk, as it would a user's edit; so when that file stood that long (a writer held up
# by a busy disk), the memo may end shorter by the keys typed before it, and the place may be
# the one before the last move (docs/user-guide.md, "Editing or syncing the file").
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
seconds=${PINLET_RACE_SECONDS:-30}

dir="$E2E_DIR/note"
e2e_copy_program "$dir"
printf '; kept\n[form]\ntop=200\nleft=200\nwidth=300\n[edit]\ntext=\ncolorM=0\n' >"$dir/Pinlet.ini"
e2e_start_note "$dir" || { check "the note starts" false; e2e_finish; exit 1; }
note=$E2E_NOTE
pid=$E2E_PID
check "the note takes the keyboard" e2e_focus "$note"

python3 "$(dirname "$0")/race_writer.py" "$dir/Pinlet.ini" "$E2E_DIR/stop" >"$E2E_DIR/writer.out" &
writer=$!
E2E_PIDS="${E2E_PIDS:-} $writer"

typed=
end=
e2e_deadline end "$seconds"
i=0
while e2e_before "$end"; do
    i=$((i + 1))
    xdotool type --delay 0 "k"
    typed+=k
    if ((i % 10 == 0)); then
        xdotool windowmove "$note" $((100 + i)) $((150 + i % 50))
    fi
    e2e_wait_for 1 e2e_not e2e_exited "$pid"
    sleep 0.3 # a person's pace at the keys, not a wait for a state
done
touch "$E2E_DIR/stop"
e2e_wait_for 10 e2e_exited "$writer"
last=$(sed -n 1p "$E2E_DIR/writer.out")
undo_ms=$(sed -n 2p "$E2E_DIR/writer.out")
check "the writer wrote a few thousand times" [ "${last:-0}" -gt 1000 ]

place=$(e2e_place "$note")
# The close saves what the note holds.
e2e_close_window "$note"
check "the note closes" e2e_wait_for 15 e2e_exited "$pid"
file="$dir/Pinlet.ini"
memo=$(e2e_value "$file" edit text)
if [ "$memo" != "$typed" ] && [ "${undo_ms:-0}" -ge 200 ] && [[ $typed == "$memo"* ]]; then
    e2e_log "the writer's file stood ${undo_ms} ms without the note's last write; the idle note took it"
    check "the memo typed is in the file, but for the keys the writer undid" [ ${#memo} -gt 0 ]
else
    check_eq "the memo typed is in the file" "$typed" "$memo"
fi
check_eq "the writer's last colorM is in the file" "$last" "$(e2e_value "$file" edit colorM)"
kept=$(grep -E '^v([0-9]+)=\1$' "$file" | sort -u | wc -l)
missing=$((${last:-0} - kept))
check_eq "no key the writer wrote was undone" 0 "$missing"
stored_place="$(e2e_value "$file" form left) $(e2e_value "$file" form top)"
if [ "$stored_place" != "${place% *} ${place#* }" ] && [ "${undo_ms:-0}" -ge 200 ]; then
    e2e_log "the file holds the place $stored_place of the writer's file the idle note took"
else
    check_eq "the note's place is in the file" "${place% *} ${place#* }" "$stored_place"
fi
check "the comment is kept" grep -qx '; kept' "$file"
# A memo the writer's own swaps showed for a moment may have been taken by the idle note and
# typed on: then both sides changed it, and the file's memo was kept beside it.
for copy in "$dir"/Pinlet\ \(conflict\ *\).ini; do
    [ -e "$copy" ] && e2e_log "conflict copy: $(e2e_value "$copy" edit text)"
done
# What the note said of its saves, and which of the writer's keys are missing, when a row failed.
if [ "$E2E_FAILED" -gt 0 ]; then
    sort "$dir/stderr.log" | uniq -c | sort -rn | head -20 >&2
    for ((n = 1; n <= ${last:-0}; n++)); do
        grep -qx "v$n=$n" "$file" || printf 'v%d ' "$n"
    done >&2
    echo >&2
fi
e2e_finish
