#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Another program rewrites the settings file every few milliseconds while the note is used as a
# person uses it: a key every quarter second, and between keys the note is moved between two
# places with middle drags, widened and narrowed (Shift+middle drags) and its text size changed
# (Ctrl+wheel). Two such programs, one after the other: one that renames a new file over the old
# one (race_writer.py), one that writes in place, emptying the file first (in_place_writer.py).
#
# The note's geometry is read after each key: no place, width or size the user left ever comes
# back. At the end the note, the file and the other program agree: the file holds the note's
# memo and geometry, the other program's last colorM and every key it wrote, the comment, and no
# conflict copy (neither side wrote another memo).
#
# PINLET_RACE_SECONDS: how long each program writes (20 s); PINLET_RACE_NICE: a niceness for
# the note (as beside a busy machine's other work).
source "$(dirname "$0")/lib.sh"
e2e_setup || exit 1
seconds=${PINLET_RACE_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
prefix=()
[ -n "${PINLET_RACE_NICE:-}" ] && prefix=(nice -n "$PINLET_RACE_NICE")
# Something in the X selection, which a middle click on a line edit would paste.
printf 'selected elsewhere' | xclip -selection primary 2>/dev/null

# The note's geometry as the user left it: place, width, text size (the note is 20 high at 15,
# one more for each size above, as gestures.sh shows).
x=200 y=200 width=300 size=15
expected() { echo "$x $y $width $((size + 5))"; }

# One gesture, chosen by the key's number, each waited for until the note shows it.
gesture() {
    local note=$1 i=$2 dx dy step
    case $((i % 4)) in
    1) # a middle drag to the other place
        if [ "$x" -eq 200 ]; then dx=30 dy=20; else dx=-30 dy=-20; fi
        xdotool mousemove $((x + 40)) $((y + 8)) mousedown 2
        for step in 1 2; do
            xdotool mousemove $((x + 40 + dx * step / 2)) $((y + 8 + dy * step / 2))
        done
        x=$((x + dx)) y=$((y + dy))
        e2e_wait_for 5 e2e_output_is "$(expected)" e2e_geometry "$note"
        xdotool mouseup 2
        ;;
    2) # a Shift+middle drag: wider or narrower by 25
        if [ "$width" -eq 300 ]; then dx=25; else dx=-25; fi
        xdotool mousemove $((x + 40)) $((y + 8)) keydown shift mousedown 2
        xdotool mousemove $((x + 40 + dx)) $((y + 8))
        width=$((width + dx))
        e2e_wait_for 5 e2e_output_is "$(expected)" e2e_geometry "$note"
        xdotool mouseup 2 keyup shift
        ;;
    3) # a Ctrl+wheel step: text size 16, or back to 15
        xdotool mousemove $((x + 40)) $((y + 8)) keydown ctrl
        if [ "$size" -eq 15 ]; then xdotool click 4; size=16; else xdotool click 5; size=15; fi
        e2e_wait_for 5 e2e_output_is "$(expected)" e2e_geometry "$note"
        xdotool keyup ctrl
        ;;
    esac
}

# race WRITER ARGS...: a note of its own beside the writer for `seconds`, then the checks.
race() {
    local name=$1 writer=$2
    shift 2
    local dir="$E2E_DIR/$name"
    e2e_log "--- beside $writer"
    x=200 y=200 width=300 size=15
    e2e_copy_program "$dir"
    printf '; kept\n[form]\ntop=200\nleft=200\nwidth=300\n[edit]\ntext=\ncolorM=0\nheight=15\n' \
        >"$dir/Pinlet.ini"
    e2e_start_note "$dir" "${prefix[@]}" || { check "the note starts" false; return; }
    local note=$E2E_NOTE pid=$E2E_PID
    check "the note takes the keyboard" e2e_focus "$note"
    e2e_wait_for 5 e2e_output_is "$(expected)" e2e_geometry "$note"
    check_eq "the note starts where the file says" "$(expected)" "$(e2e_geometry "$note")"

    python3 "$here/$writer" "$dir/Pinlet.ini" "$dir/stop" "$@" >"$dir/writer.out" &
    local writer_pid=$!
    E2E_PIDS="${E2E_PIDS:-} $writer_pid"

    local typed='' end i=0 came_back=0 seen
    e2e_deadline end "$seconds"
    while e2e_before "$end"; do
        i=$((i + 1))
        gesture "$note" "$i"
        xdotool type --delay 0 "k"
        typed+=k
        seen=$(e2e_geometry "$note")
        if [ "$seen" != "$(expected)" ]; then
            came_back=$((came_back + 1))
            e2e_log "after key $i the note was at [$seen], left at [$(expected)]"
        fi
        e2e_wait_for 1 e2e_not e2e_exited "$pid"
        sleep 0.25 # a person's pace at the keys, not a wait for a state
    done
    touch "$dir/stop"
    e2e_wait_for 10 e2e_exited "$writer_pid"
    local last
    last=$(sed -n 1p "$dir/writer.out")
    e2e_log "$i keys, each after a gesture but every fourth; the writer wrote $last times"
    check "the writer wrote hundreds of times" [ "${last:-0}" -gt 500 ]
    check_eq "no geometry the user left came back" 0 "$came_back"
    check_eq "the note is where the user left it" "$(expected)" "$(e2e_geometry "$note")"

    # The close saves what the note holds. A note at a high niceness beside other busy work
    # takes its time: 16 s was seen at niceness 15 beside two busy cores.
    e2e_close_window "$note"
    check "the note closes" e2e_wait_for 60 e2e_exited "$pid"
    local file="$dir/Pinlet.ini"
    check_eq "the memo typed is in the file" "$typed" "$(e2e_value "$file" edit text)"
    check_eq "the note's geometry is in the file" "$x $y $width $size" \
        "$(e2e_value "$file" form left) $(e2e_value "$file" form top) $(e2e_value "$file" form width) $(e2e_value "$file" edit height)"
    check_eq "the writer's last colorM is in the file" "$last" "$(e2e_value "$file" edit colorM)"
    local kept missing
    kept=$(grep -E '^v([0-9]+)=\1$' "$file" | sort -u | wc -l)
    missing=$((${last:-0} - kept))
    check_eq "no key the writer wrote was undone" 0 "$missing"
    check "the comment is kept" grep -qx '; kept' "$file"
    local copies=("$dir"/Pinlet\ \(conflict\ *\).ini)
    [ -e "${copies[0]}" ] || copies=()
    check_eq "no conflict copy of the note's own memo" 0 "${#copies[@]}"
    # What the note said of its saves, and which of the writer's keys are missing, when a row
    # failed.
    if [ "$E2E_FAILED" -gt 0 ]; then
        sort "$dir/stderr.log" | uniq -c | sort -rn | head -20 >&2
        for ((n = 1; n <= ${last:-0}; n++)); do
            grep -qx "v$n=$n" "$file" || printf 'v%d\n' "$n"
        done | head -20 | tr '\n' ' ' >&2
        echo "(the first missing keys of the writer, at most 20)" >&2
    fi
}

race renaming race_writer.py
# Two milliseconds between emptying the file and writing it: a save meets the empty file often.
race in-place in_place_writer.py 2
e2e_finish
