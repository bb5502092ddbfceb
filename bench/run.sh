#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures Pinlet against a bare Qt 6 program (one frameless stay-on-top QLineEdit) in Xvfb with
# openbox, and prints medians and ratios with the targets.
#   bench/run.sh [RUNS]     RUNS alternating start-ups of each program (at least 9; default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
((runs >= 9)) || { echo "at least 9 runs" >&2; exit 2; }

scripts/install-deps.sh --test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINLET_TESTS=OFF -DPINLET_BENCH=ON >/dev/null
cmake --build build-bench >/dev/null

export PINLET_BINARY=$PWD/build-bench/Pinlet
source tests/e2e/lib.sh
e2e_setup

# shellcheck source=bench/footprint_lib.sh
source bench/footprint_lib.sh
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# start_and_map PROGRAM TITLE FOLDER: milliseconds from exec to the window mapped; sets STARTED.
start_and_map() {
    local program=$1 title=$2 folder=$3 t0 t1
    t0=$(now_ns)
    (cd / && exec "$program" >/dev/null 2>&1) &
    STARTED=$!
    until xdotool search --onlyvisible --pid "$STARTED" --name "^$title\$" >/dev/null 2>&1; do :; done
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000000))
}

bare=$PWD/build-bench/bench/bare_note
for log in start-pinlet start-bare rss-pinlet rss-bare; do : >"$E2E_DIR/$log"; done
for ((i = 0; i < runs; i++)); do
    folder="$E2E_DIR/run$i"
    e2e_copy_program "$folder"
    start_and_map "$folder/Pinlet" Form1 "$folder" >>"$E2E_DIR/start-pinlet"
    pid=$STARTED
    e2e_accept_information_box "$pid" >/dev/null
    sleep 2
    rss_kib "$pid" >>"$E2E_DIR/rss-pinlet"
    cp "/proc/$pid/smaps" "$E2E_DIR/smaps-pinlet-$i"
    stop "$pid"

    start_and_map "$bare" bare "$folder" >>"$E2E_DIR/start-bare"
    pid=$STARTED
    sleep 2
    rss_kib "$pid" >>"$E2E_DIR/rss-bare"
    cp "/proc/$pid/smaps" "$E2E_DIR/smaps-bare-$i"
    stop "$pid"
done
start_p=$(median <"$E2E_DIR/start-pinlet")
start_b=$(median <"$E2E_DIR/start-bare")
rss_p=$(median <"$E2E_DIR/rss-pinlet")
rss_b=$(median <"$E2E_DIR/rss-bare")
# Where the difference lies: each mapping whose resident size differs by 64 KiB or more, largest
# first (a library only one of them loads shows its whole size).
by_mapping "$E2E_DIR"/smaps-pinlet-* >"$E2E_DIR/mapping-pinlet"
by_mapping "$E2E_DIR"/smaps-bare-* >"$E2E_DIR/mapping-bare"
rss_where=$(awk -F '\t' 'NR == FNR { bare[$2] = $1; next }
                         { pinlet[$2] = $1; bare[$2] += 0 }
                         END { for (n in bare) {
                                   d = pinlet[n] - bare[n]
                                   if (d >= 64 || d <= -64)
                                       printf "%+8d %8d %8d  %s\n", d, pinlet[n], bare[n], n
                               } }' "$E2E_DIR/mapping-bare" "$E2E_DIR/mapping-pinlet" | sort -rn)

# Idle CPU over 30 s with the key monitoring on.
folder="$E2E_DIR/idle"
e2e_copy_program "$folder"
e2e_start_note "$folder"
pid=$E2E_PID
note=$E2E_NOTE
sleep 2
e2e_other_window # the note's caret does not blink while another program has the focus
sleep 1
cpu0=$(cpu_ns "$pid")
sleep 30
cpu1=$(cpu_ns "$pid")
idle_cpu=$(awk -v ns=$((cpu1 - cpu0)) 'BEGIN {printf "%.3f", 100 * ns / 30e9}')

# Keys typed into another program: the note's CPU time for 300 keys, against as long idle.
xdotool windowactivate --sync "$E2E_OTHER" 2>/dev/null
cpu0=$(cpu_ns "$pid")
t0=$(now_ns)
mapfile -t keys < <(printf 'a\n%.0s' $(seq 300))
xdotool key --delay 20 "${keys[@]}"
t1=$(now_ns)
cpu1=$(cpu_ns "$pid")
typing_us=$(awk -v ns=$((cpu1 - cpu0)) -v idle="$idle_cpu" -v span=$((t1 - t0)) \
    'BEGIN {v = (ns - idle / 100 * span) / 300 / 1000; printf "%.1f", (v < 0 ? 0 : v)}')

# A key's way into another program, with the note listening (and again below without it).
typing_with=$(build-bench/bench/key_latency --typing 300 | awk '/typing_median_us/ {print $2}')

# Presses of every length, 20 each: each must toggle the note exactly once. The note's maps and
# unmaps are counted by xev between the start of one press and the start of the next.
map_state() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && echo mapped || echo unmapped; }
xev -id "$note" -event structure -event property >"$E2E_DIR/xev.log" 2>&1 &
xev_pid=$!
until xprop -id "$note" -f PINLET_BENCH 8s -set PINLET_BENCH ready && grep -q PINLET_BENCH "$E2E_DIR/xev.log"; do sleep 0.05; done
flips() { grep -c -E '^(MapNotify|UnmapNotify) event' "$E2E_DIR/xev.log" || true; }
lengths="40 100 150 250 350 500 700"
declare -A wrong
for ms in $lengths; do wrong[$ms]=0; done
presses=0
last_ms=""
before=$(flips)
for ((round = 0; round < 20; round++)); do
    for ms in $lengths; do
        now_flips=$(flips)
        if [ -n "$last_ms" ] && [ $((now_flips - before)) -ne 1 ]; then
            wrong[$last_ms]=$((${wrong[$last_ms]} + 1))
        fi
        before=$now_flips
        was=$(map_state "$note")
        xdotool keydown ctrl+alt+1
        sleep "$(awk -v ms="$ms" 'BEGIN {print ms / 1000}')"
        xdotool keyup 1 keyup alt keyup ctrl
        presses=$((presses + 1))
        last_ms=$ms
        # Wait (at most 2 s) for the flip, so that the next press starts from a settled note.
        for ((i = 0; i < 100; i++)); do [ "$(map_state "$note")" != "$was" ] && break; sleep 0.02; done
    done
done
sleep 1 # the last press's flips, if any, have come
[ $(($(flips) - before)) -eq 1 ] || wrong[$last_ms]=$((${wrong[$last_ms]} + 1))
kill "$xev_pid" 2>/dev/null
presses_wrong=0
press_detail=""
for ms in $lengths; do
    presses_wrong=$((presses_wrong + ${wrong[$ms]}))
    press_detail="$press_detail ${ms}ms:${wrong[$ms]}"
done
[ "$(map_state "$note")" = mapped ] || { xdotool keydown ctrl+alt+1; xdotool keyup 1 keyup alt keyup ctrl; }
until [ "$(map_state "$note")" = mapped ]; do :; done

# Key-to-action latency, in a program of its own: from the digit going down (Ctrl+Alt already
# held) to the note unmapped.
latency=$(build-bench/bench/key_latency "$note" 20)
latency_median=$(awk '/hide_median_ms/ {print $2}' <<<"$latency")
latency_worst=$(awk '/hide_worst_ms/ {print $2}' <<<"$latency")
stop "$pid"
typing_without=$(build-bench/bench/key_latency --typing 300 | awk '/typing_median_us/ {print $2}')
typing_extra=$(awk -v a="$typing_with" -v b="$typing_without" 'BEGIN {printf "%.0f", a - b}')
echo "idle ${idle_cpu}%, typing ${typing_us} us/key, presses wrong ${presses_wrong}:${press_detail}, latency ${latency_median}/${latency_worst} ms" >&2

# The command line: exec of "Pinlet --toggle" to its end, the note acting.
folder="$E2E_DIR/command"
e2e_copy_program "$folder"
e2e_start_note "$folder"
pid=$E2E_PID
: >"$E2E_DIR/command-ms"
for ((i = 0; i < 20; i++)); do
    t0=$(now_ns)
    "$folder/Pinlet" --toggle
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000000)) >>"$E2E_DIR/command-ms"
done
command_median=$(median <"$E2E_DIR/command-ms")
stop "$pid"

tick=$(build-bench/bench/tick_bench | awk '/tick_median_us/ {print $2}')
long_line=$(build-bench/bench/long_line_bench 2>/dev/null)
long_set=$(awk '/note_set_and_paint_ms/ {print $2}' <<<"$long_line")
long_key=$(awk '/note_key_worst_ms/ {print $2}' <<<"$long_line")
long_key_median=$(awk '/note_key_median_ms/ {print $2}' <<<"$long_line")

start_ratio=$(awk -v a="$start_p" -v b="$start_b" 'BEGIN {printf "%.2f", a / b}')
rss_extra=$(awk -v a="$rss_p" -v b="$rss_b" 'BEGIN {printf "%.1f", (a - b) / 1024}')

echo
echo "Pinlet against a bare Qt program, $runs alternating runs, $(nproc) cores, $(uname -m), $(date -u +%Y-%m-%d)"
printf '%-34s %10s %10s %10s  %s\n' "measure" "Pinlet" "bare Qt" "ratio" "target"
printf '%-34s %10s %10s %10s  %s %s\n' "exec to note mapped (ms, median)" "$start_p" "$start_b" "$start_ratio" "<= 1.0x" "$(verdict "$start_ratio" 1.0)"
printf '%-34s %10s %10s %10s  %s %s\n' "VmRSS after 2 s idle (KiB, median)" "$rss_p" "$rss_b" "+${rss_extra} MiB" "<= +4 MiB" "$(verdict "$rss_extra" 4)"
printf '%-34s %10s %10s %10s  %s %s\n' "CPU over 30 s idle (% of a core)" "$idle_cpu" "" "" "0.000" "$(verdict "$idle_cpu" 0)"
printf '%-34s %10s %10s %10s  %s %s\n' "a key into another program (us)" "$typing_with" "$typing_without" "+$typing_extra" "<= +100 us" "$(verdict "$typing_extra" 100)"
printf '%-34s %10s %10s %10s  %s\n' "note's CPU per key typed elsewhere" "$typing_us" "" "" "(reported, us)"
printf '%-34s %10s %10s %10s  %s %s\n' "presses not toggling once (of $presses)" "$presses_wrong" "" "" "0" "$(verdict "$presses_wrong" 0)"
printf '%-34s %s\n' "  by press length" "$press_detail"
printf '%-34s %10s %10s %10s  %s %s\n' "key to note unmapped (ms, median)" "$latency_median" "" "" "<= 20" "$(verdict "$latency_median" 20)"
printf '%-34s %10s %10s %10s  %s\n' "key to note unmapped (ms, worst)" "$latency_worst" "" "" "(reported)"
printf '%-34s %10s %10s %10s  %s\n' "Pinlet --toggle, exec to end (ms)" "$command_median" "" "" "(reported)"
printf '%-34s %10s %10s %10s  %s %s\n' "one polled look, Ctrl up (us)" "$tick" "" "" "<= 50" "$(verdict "$tick" 50)"
printf '%-34s %10s %10s %10s  %s %s\n' "10 MB line, set+paint (ms)" "$long_set" "" "" "<= 100" "$(verdict "$long_set" 100)"
printf '%-34s %10s %10s %10s  %s %s\n' "10 MB line, key+paint (ms, median)" "$long_key_median" "" "" "<= 16" "$(verdict "$long_key_median" 16)"
printf '%-34s %10s %10s %10s  %s %s\n' "10 MB line, key+paint (ms, worst)" "$long_key" "" "" "<= 16" "$(verdict "$long_key" 16)"
echo
echo "The memory line by mapping (resident KiB, mean of the runs; 64 KiB or more apart):"
printf '%8s %8s %8s  %s\n' "extra" "Pinlet" "bare" "mapping"
printf '%s\n' "$rss_where"
# Under wine, where a Qt for MinGW is found: the show/hide key with the hook against the poll.
if scripts/find-qt-mingw.sh >/dev/null 2>&1; then echo; bench/wine_key_latency.sh || true; fi
exit 0 # the verdicts above are the result; the run itself succeeded
