#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory and start-up of Pinlet against the bare Qt window (bench/bare), in Xvfb with openbox,
# both measured in the same run, alternating: the time from exec to the window mapped, and 2 s
# after the window shows the resident, proportional (Pss) and private memory; then the CPU the
# note takes over 30 s at rest. Medians; each row prints its goal beside it. Then the steps of
# Pinlet's start as it tells them (ui/StartSteps.h), and where the memory differs, mapping by
# mapping. The resident figure is the one to go by on a shared
# machine: Pss and private pages also fall while other programs map the same Qt libraries.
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
source bench/footprint_lib.sh
e2e_setup

# start_and_map PROGRAM TITLE [LOG]: milliseconds from exec to the window mapped; sets STARTED.
# LOG gets the program's steps (StartSteps), after a first line with the moment of the exec.
start_and_map() {
    local t0 t1 log=${3:-/dev/null}
    t0=$(now_ns)
    echo "exec $((t0 / 1000)) 0" >"$log"
    (cd / && QT_LOGGING_RULES="pinlet.startup.debug=true" exec "$1" >/dev/null 2>>"$log") &
    STARTED=$!
    E2E_PIDS="${E2E_PIDS:-} $STARTED"
    until xdotool search --onlyvisible --pid "$STARTED" --name "^$2\$" >/dev/null 2>&1; do :; done
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000000))
}

for ((i = 0; i < runs; i++)); do
    folder="$E2E_DIR/run$i"
    e2e_copy_program "$folder"
    start_and_map "$folder/Pinlet" Form1 "$E2E_DIR/steps-$i" >>"$E2E_DIR/start-pinlet"
    pid=$STARTED
    # Every start shows the information box; the note is measured once it is answered, as a
    # user meets it.
    e2e_accept_information_box "$pid" >/dev/null
    measure_memory pinlet "$pid" "$i"
    if ((i == runs - 1)); then
        e2e_other_window
        idle_cpu=$(cpu_at_rest "$pid")
    fi
    stop "$pid"

    start_and_map "$BARE_BINARY" bare >>"$E2E_DIR/start-bare"
    measure_memory bare "$STARTED" "$i"
    stop "$STARTED"
done

echo "Pinlet against the bare Qt window, $runs alternating runs, $(nproc) cores, $(date -u +%Y-%m-%d)"
row "measure" "Pinlet" "bare" "difference" "goal"
start_p=$(median <"$E2E_DIR/start-pinlet")
start_b=$(median <"$E2E_DIR/start-bare")
ratio=$(awk -v a="$start_p" -v b="$start_b" 'BEGIN {printf "%.2f", a / b}')
row "exec to window mapped (ms, median)" "$start_p" "$start_b" "${ratio}x" "<= 1.0x" "$(verdict "$ratio" 1.0)"
memory_rows
row "CPU over 30 s at rest (% of a core)" "$idle_cpu" "" "" "0.000" "$(verdict "$idle_cpu" 0)"

# The steps: each one's median time from the exec, and the CPU time taken by then.
echo
echo "Pinlet's start, step by step (ms from exec, median; the window mapped as seen from outside):"
printf '%-14s %8s %8s\n' "step" "wall" "CPU"
for step in application note-shown note-exposed note-painted box-shown; do
    wall=$(awk -v s="$step" '$1 == "exec" {t0 = $2} $2 == s {print ($3 - t0) / 1000}' "$E2E_DIR"/steps-* | median)
    cpu=$(awk -v s="$step" '$2 == s {print $4 / 1000}' "$E2E_DIR"/steps-* | median)
    printf '%-14s %8s %8s\n' "$step" "$wall" "$cpu"
done
printf '%-14s %8s\n' "mapped" "$start_p"
mapping_table
