#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory and start-up of Pinlet.exe as the portable zip holds it, under wine, against the bare Qt
# window (bench/bare) cross-built with the same MinGW toolchain and Qt and run from a copy of the
# same folder (the same DLLs and plugins). Both alternate in one run: the time from exec to the
# window mapped, and 2 s after the window shows the wine process's resident, proportional (Pss)
# and private memory (a Windows program's private working set is its wine process's private
# pages here). Then the CPU the note takes over 30 s at rest. Medians; each row prints its goal.
# Then where the memory differs, by Windows module (bench/wine_modules.py).
#   bench/wine_footprint.sh [RUNS]     RUNS starts of each program (default 5)
# PINLET_WINDOWS_BUILD names the build folder (default build-windows), as scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${PINLET_WINDOWS_BUILD:-build-windows}

scripts/package-windows.sh >/dev/null
build=$(cd "$build" && pwd)
zip_folder=$(find "$build/package" -mindepth 1 -maxdepth 1 -type d -name 'Pinlet-*-windows-x64' | head -1)
[ -n "$zip_folder" ] || { echo "no portable folder in $build/package" >&2; exit 1; }

# shellcheck source=tests/windows/wine.sh
source tests/windows/wine.sh
qt=$(wine_qt_folder "$build")
cmake -G Ninja -S bench/bare -B "$build/bench-bare" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/mingw.cmake" -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release >"$build/bench-bare.log" || { cat "$build/bench-bare.log" >&2; exit 1; }
cmake --build "$build/bench-bare" >>"$build/bench-bare.log"

export PINLET_BINARY="$zip_folder/Pinlet.exe"
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
source bench/footprint_lib.sh
wine_bench_begin "$build"

# Each program in a copy of the zip's folder; the bare window stripped as Pinlet.exe is.
cp -r "$zip_folder" "$E2E_DIR/bare"
rm "$E2E_DIR/bare/Pinlet.exe"
x86_64-w64-mingw32-strip -o "$E2E_DIR/bare/bare_note.exe" "$build/bench-bare/bare_note.exe"

# start_and_map EXE TITLE LOADS: milliseconds from exec to the window mapped; sets STARTED (the
# wine process of the program: wine runs it in the process it was started as). LOADS gets where
# each module was loaded (for bench/wine_modules.py).
start_and_map() {
    local t0 t1
    t0=$(now_ns)
    (cd / && WINEDEBUG=+loaddll exec wine "$1" >/dev/null 2>"$3") &
    STARTED=$!
    E2E_PIDS="${E2E_PIDS:-} $STARTED"
    until xdotool search --onlyvisible --pid "$STARTED" --name "^$2\$" >/dev/null 2>&1; do
        kill -0 "$STARTED" 2>/dev/null || { echo "$1 ended before its window showed" >&2; exit 1; }
    done
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000000))
}

for ((i = 0; i < runs; i++)); do
    folder="$E2E_DIR/run$i"
    cp -r "$zip_folder" "$folder"
    start_and_map "$folder/Pinlet.exe" Form1 "$E2E_DIR/loads-pinlet-$i" >>"$E2E_DIR/start-pinlet"
    pid=$STARTED
    e2e_accept_information_box "$pid" 60 >/dev/null
    measure_memory pinlet "$pid" "$i"
    if ((i == runs - 1)); then
        e2e_other_window
        idle_cpu=$(cpu_at_rest "$pid")
    fi
    stop "$pid"
    rm -rf "$folder"

    start_and_map "$E2E_DIR/bare/bare_note.exe" bare "$E2E_DIR/loads-bare-$i" >>"$E2E_DIR/start-bare"
    measure_memory bare "$STARTED" "$i"
    stop "$STARTED"
done

echo "Pinlet.exe against the bare Qt window under $(wine --version), $runs alternating runs, $(nproc) cores, $(date -u +%Y-%m-%d)"
row "measure" "Pinlet" "bare" "difference" "goal"
start_p=$(median <"$E2E_DIR/start-pinlet")
start_b=$(median <"$E2E_DIR/start-bare")
ratio=$(awk -v a="$start_p" -v b="$start_b" 'BEGIN {printf "%.2f", a / b}')
row "exec to window mapped (ms, median)" "$start_p" "$start_b" "${ratio}x" "(reported)" ""
memory_rows
row "CPU over 30 s at rest (% of a core)" "$idle_cpu" "" "" "0.000" "$(verdict "$idle_cpu" 0)"
echo
echo "Resident KiB by Windows module (mean of the runs; 64 KiB or more apart):"
python3 bench/wine_modules.py "$E2E_DIR" "$zip_folder"
