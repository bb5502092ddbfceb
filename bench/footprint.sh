#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory and start-up of Pinlet against the bare Qt window (bench/bare), in Xvfb with openbox,
# both measured in the same run, alternating: the time from exec to the window mapped, and 2 s
# after the window shows the resident, proportional (Pss) and private memory. Medians; each row
# prints its goal beside it. Then where the memory differs, mapping by mapping.
#   bench/footprint.sh [RUNS]     RUNS starts of each program (default 5)
#   PINLET_BINARY=... BARE_BINARY=... bench/footprint.sh   measures those builds instead
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

if [ -z "${PINLET_BINARY:-}" ]; then
    scripts/install-deps.sh --test
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINLET_TESTS=OFF -DPINLET_BENCH=ON >/dev/null
    cmake --build build-bench --target Pinlet bare_note >/dev/null
    export PINLET_BINARY=$PWD/build-bench/Pinlet
    BARE_BINARY=$PWD/build-bench/bench/bare_note
fi
source tests/e2e/lib.sh
e2e_setup

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# rollup PID FIELD: one field of /proc/PID/smaps_rollup, in KiB.
rollup() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/smaps_rollup"; }
private_kib() { awk '/^Private_(Clean|Dirty):/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
stop() { kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null || true; }

# start_and_map PROGRAM TITLE: milliseconds from exec to the window mapped; sets STARTED.
start_and_map() {
    local t0 t1
    t0=$(now_ns)
    (cd / && exec "$1" >/dev/null 2>&1) &
    STARTED=$!
    until xdotool search --onlyvisible --pid "$STARTED" --name "^$2\$" >/dev/null 2>&1; do :; done
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000000))
}

# measure NAME PID: the memory figures 2 s after the window shows, one file per figure.
measure() {
    sleep 2
    rollup "$2" Rss >>"$E2E_DIR/rss-$1"
    rollup "$2" Pss >>"$E2E_DIR/pss-$1"
    private_kib "$2" >>"$E2E_DIR/private-$1"
    cp "/proc/$2/smaps" "$E2E_DIR/smaps-$1-$i"
}

for ((i = 0; i < runs; i++)); do
    folder="$E2E_DIR/run$i"
    e2e_copy_program "$folder"
    start_and_map "$folder/Pinlet" Form1 >>"$E2E_DIR/start-pinlet"
    pid=$STARTED
    # Every start shows the information box; the note is measured once it is answered, as a
    # user meets it.
    e2e_accept_information_box "$pid" >/dev/null
    measure pinlet "$pid"
    stop "$pid"

    start_and_map "$BARE_BINARY" bare >>"$E2E_DIR/start-bare"
    pid=$STARTED
    measure bare "$pid"
    stop "$pid"
done

row() { # row MEASURE PINLET BARE DIFFERENCE GOAL VERDICT
    printf '%-38s %9s %9s %10s  %s %s\n' "$@"
}
verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v <= t) ? "ok" : "MISSED"}'; }
echo "Pinlet against the bare Qt window, $runs alternating runs, $(nproc) cores, $(date -u +%Y-%m-%d)"
row "measure" "Pinlet" "bare" "difference" "goal"
start_p=$(median <"$E2E_DIR/start-pinlet")
start_b=$(median <"$E2E_DIR/start-bare")
ratio=$(awk -v a="$start_p" -v b="$start_b" 'BEGIN {printf "%.2f", a / b}')
row "exec to window mapped (ms, median)" "$start_p" "$start_b" "${ratio}x" "<= 1.0x" "$(verdict "$ratio" 1.0)"
for figure in rss pss private; do
    p=$(median <"$E2E_DIR/$figure-pinlet")
    b=$(median <"$E2E_DIR/$figure-bare")
    extra=$(awk -v a="$p" -v b="$b" 'BEGIN {printf "%+.1f", (a - b) / 1024}')
    row "$figure after 2 s (KiB, median)" "$p" "$b" "$extra MiB" "<= +4 MiB" "$(verdict "$extra" 4)"
done

# Where the difference lies: each mapping whose resident size differs by 64 KiB or more.
by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {
             name = "[anon]"
             if (NF >= 6) { name = $6; for (i = 7; i <= NF; i++) name = name " " $i }
             sub(/.*\//, "", name)
             next
         }
         /^Rss:/ { kib[name] += $2 }
         END { for (n in kib) printf "%.0f\t%s\n", kib[n] / (ARGC - 1), n }' "$@"
}
by_mapping "$E2E_DIR"/smaps-pinlet-* >"$E2E_DIR/mapping-pinlet"
by_mapping "$E2E_DIR"/smaps-bare-* >"$E2E_DIR/mapping-bare"
echo
echo "Resident KiB by mapping (mean of the runs; 64 KiB or more apart):"
printf '%8s %8s %8s  %s\n' "extra" "Pinlet" "bare" "mapping"
awk -F '\t' 'NR == FNR { bare[$2] = $1; next }
             { pinlet[$2] = $1; bare[$2] += 0 }
             END { for (n in bare) {
                       d = pinlet[n] - bare[n]
                       if (d >= 64 || d <= -64)
                           printf "%+8d %8d %8d  %s\n", d, pinlet[n], bare[n], n
                   } }' "$E2E_DIR/mapping-bare" "$E2E_DIR/mapping-pinlet" | sort -rn
