#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of a hostile settings file: 64 MiB of short lines after the note's own keys. Runs the
# real note on it in Xvfb with openbox and prints the time from exec to the note's window, the
# peak memory of the process once started (over that of a start on a small file, against the
# file's size), and how long the autosave after a move takes (the
# note does not answer meanwhile) and how long it does not answer while the whole file changed on
# disk is taken; then the same file through the reader and writer alone
# (bench/settings_bench), and steady typing into a memo of 10 MB while it autosaves
# (bench/save_typing_bench).
#   bench/settings_file.sh          builds build-bench as bench/run.sh does
#   PINLET_BINARY=... SETTINGS_BENCH=... SAVE_TYPING_BENCH=... bench/settings_file.sh
#                                   measures those builds instead
#   SETTINGS_LINE='=' bench/settings_file.sh   the file's lines are that one ("x" by default;
#                                   "=" makes each line a key, the index's worst case)
#   SETTINGS_FORM=utf16 bench/settings_file.sh the file in UTF-16 with its mark (UTF-8 by
#                                   default): SETTINGS_LINE='漢=' is the reader's worst case
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${PINLET_BINARY:-}" ]; then
    scripts/install-deps.sh --test
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINLET_TESTS=OFF -DPINLET_BENCH=ON >/dev/null
    cmake --build build-bench >/dev/null
    export PINLET_BINARY=$PWD/build-bench/Pinlet
    SETTINGS_BENCH=$PWD/build-bench/bench/settings_bench
    SAVE_TYPING_BENCH=$PWD/build-bench/bench/save_typing_bench
fi
source tests/e2e/lib.sh
e2e_setup

now_ms() { echo $((${EPOCHREALTIME//[!0-9]/} / 1000)); }
note_mapped() { e2e_prints xdotool search --onlyvisible --pid "$1" --name '^Form1$'; }

# The peak of a start on a small file: what the program itself takes, below the file's cost.
folder="$E2E_DIR/small"
e2e_copy_program "$folder"
printf '[form]\nleft=100\ntop=100\n[edit]\ntext=memo\n' >"$folder/Pinlet.ini"
e2e_start_note "$folder"
own_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$E2E_PID/status")
kill -KILL "$E2E_PID"

# Lines in the form asked for.
in_form() {
    if [ "${SETTINGS_FORM:-utf8}" = utf16 ]; then
        iconv -f UTF-8 -t UTF-16LE
    else
        cat
    fi
}
# A value of the file, whatever its form.
file_value() {
    if [ "${SETTINGS_FORM:-utf8}" = utf16 ]; then
        e2e_value <(iconv -f UTF-16 -t UTF-8 "$1") "$2" "$3"
    else
        e2e_value "$@"
    fi
}

folder="$E2E_DIR/hostile"
e2e_copy_program "$folder"
# The short lines are made once, 65536 of them, and repeated up to the size: iconv reads the whole
# of what it is given before it writes.
head -n 65536 < <(yes "${SETTINGS_LINE:-x}") | in_form >"$E2E_DIR/lines"
lines_bytes=$(stat -c %s "$E2E_DIR/lines")
{
    [ "${SETTINGS_FORM:-utf8}" = utf16 ] && printf '\xff\xfe'
    printf '[form]\nleft=100\ntop=100\n[edit]\ntext=memo\n' | in_form
    size=$((64 * 1024 * 1024 - 4096))
    for ((i = 0; i < size / lines_bytes; i++)); do cat "$E2E_DIR/lines"; done
    head -c $((size % lines_bytes)) "$E2E_DIR/lines"
} >"$folder/Pinlet.ini"
file_bytes=$(stat -c %s "$folder/Pinlet.ini")

t0=$(now_ms)
e2e_start "$folder"
pid=$E2E_PID
# The information box comes first; the note's window is mapped once the file has been read.
e2e_wait_for 120 e2e_prints e2e_visible_window Pinlet "$pid"
t1=$(now_ms)
e2e_accept_information_box "$pid"
e2e_wait_for 30 note_mapped "$pid"
note=$(e2e_windows Form1 "$pid" | head -1)
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")

# The autosave runs two seconds after the move. Meanwhile the note is asked for its X selection
# over and over: the longest wait for its answer is how long it did not answer.
e2e_focus "$note"
xdotool key ctrl+a
xdotool windowmove "$note" 300 200
t2=$(now_ms)
longest=0
until [ "$(file_value "$folder/Pinlet.ini" form left)" = 300 ]; do
    a=$(now_ms)
    xclip -o -selection primary >/dev/null 2>&1 || true
    b=$(now_ms)
    ((b - a > longest)) && longest=$((b - a))
    (((b - t2) < 120000)) || break
done
t3=$(now_ms)

# The whole file changed on disk (renamed over it, as a sync tool does) while the note is idle:
# it is read and parsed off the note's thread, so the note answers meanwhile. Measured over the
# three seconds after the rename, the take included.
{
    printf '[form]\nleft=300\ntop=100\n[edit]\ntext=changed on disk\n'
    head -c $((64 * 1024 * 1024 - 4096)) < <(yes y)
} >"$folder/next.ini"
mv "$folder/next.ini" "$folder/Pinlet.ini"
t4=$(now_ms)
longest_take=0
while (($(now_ms) - t4 < 3000)); do
    a=$(now_ms)
    xclip -o -selection primary >/dev/null 2>&1 || true
    b=$(now_ms)
    ((b - a > longest_take)) && longest_take=$((b - a))
done
kill -KILL "$pid"

printf 'file     %d MiB of "%s" lines in %s\n' $((file_bytes / 1048576)) "${SETTINGS_LINE:-x}" \
    "${SETTINGS_FORM:-utf8}"
printf 'start    %d ms to the first box\n' $((t1 - t0))
file_kib=$((file_bytes / 1024))
printf 'peak     %d MiB resident, %d MiB over a start on a small file: %s x the file (goal 2.0 x: %s)\n' \
    $((peak_kib / 1024)) $(((peak_kib - own_kib) / 1024)) \
    "$(awk -v p=$((peak_kib - own_kib)) -v f="$file_kib" 'BEGIN {printf "%.1f", p / f}')" \
    "$(awk -v p=$((peak_kib - own_kib)) -v f="$file_kib" 'BEGIN {print (p <= 2 * f) ? "ok" : "MISSED"}')"
printf 'save     %d ms from the autosave to the file written; the note answered within %d ms\n' \
    $((t3 - t2 - 2000)) "$longest"
printf 'change   64 MiB changed on disk: the note answered within %d ms (goal 50 ms: %s)\n' \
    "$longest_take" "$( ((longest_take <= 50)) && echo ok || echo MISSED)"
if [ -n "${SAVE_TYPING_BENCH:-}" ]; then
    # Steady typing into a memo of 10 MB while it autosaves, in a program of its own.
    typing=$("$SAVE_TYPING_BENCH" 2>/dev/null)
    worst=$(awk '/typing_key_worst_saving_ms/ {print $2}' <<<"$typing")
    stall=$(awk '/typing_stall_worst_saving_ms/ {print $2}' <<<"$typing")
    printf 'typing   into a 10 MB memo while it autosaves: worst key %s ms, longest wait %s ms (goal 16 ms: %s)\n' \
        "$worst" "$stall" "$(awk -v a="$worst" -v b="$stall" 'BEGIN {print (a <= 16 && b <= 16) ? "ok" : "MISSED"}')"
fi
if [ -n "${SETTINGS_BENCH:-}" ]; then
    echo "reader and writer alone:"
    "$SETTINGS_BENCH"
fi
e2e_teardown
