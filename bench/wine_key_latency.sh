#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Under wine, with the portable zip: the time from the show/hide key going down (Ctrl+Alt held)
# to the note's window unmapped, median and worst, with the keyboard hook the note sets on
# Windows against the 100 ms poll it keeps where no hook can be set (PINLET_BENCH_POLLED_KEYS
# forces it). The keys go in through XTEST (bench/hide_latency.c), as bench/key_latency.cpp sends
# them on X11, into wine's notepad, and the note is shown again by --show between presses.
#   bench/wine_key_latency.sh [PRESSES]     presses of each kind (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
presses=${1:-20}
repo=$PWD

mkdir -p build-bench
cc -O2 -Wall -Werror -o build-bench/hide_latency bench/hide_latency.c -lX11 -lXtst
scripts/package-windows.sh >/dev/null
build=$(realpath "${PINLET_WINDOWS_BUILD:-build-windows}")
zip=$(find "$build/package" -maxdepth 1 -name 'Pinlet-*-windows-x64.zip' | head -1)
export PINLET_BINARY=$zip

# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
# shellcheck source=tests/windows/wine.sh
source tests/windows/wine.sh
# shellcheck source=bench/footprint_lib.sh
source bench/footprint_lib.sh
wine_bench_begin "$build"
# shellcheck source=tests/windows/copies.sh
source tests/windows/copies.sh

# measure NAME [VARIABLE=VALUE...]: a copy of its own started with the environment given, and
# the key's way to the note's window unmapped measured; prints "NAME MEDIAN WORST".
measure() {
    local name=$1 folder="$E2E_DIR/$1" assignment i
    shift
    copy_unpack "$zip" "$folder"
    # Passed on through wine's environment to the program.
    for assignment in "$@"; do export "${assignment?}"; done
    copy_up "$folder" >/dev/null || { echo "$name: the note did not start" >&2; return 1; }
    for assignment in "$@"; do unset "${assignment%%=*}"; done
    : >"$E2E_DIR/$name.ms"
    for ((i = 0; i < presses; i++)); do
        # The keys go to wine's notepad: wine's keyboard hook hears the keys of wine's own
        # windows only, and the note, once hidden, has none.
        e2e_focus "$notepad" >/dev/null 2>&1
        xdotool mousemove --window "$notepad" 100 100 click 1
        sleep 0.3 # wine hands the focus on after X
        "$repo/build-bench/hide_latency" "$COPY_NOTE" >>"$E2E_DIR/$name.ms" ||
            echo "$name: press $i did not hide the note" >&2
        copy_run "$folder" --show
        e2e_wait_for 10 e2e_is_viewable "$COPY_NOTE" || return 1
    done
    copy_run "$folder" --close
    e2e_wait_for 20 e2e_exited "$COPY_PID"
    echo "$name $(grep -v none "$E2E_DIR/$name.ms" | sort -n |
        awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                              print m, v[NR]}')"
}

(cd / && exec wine notepad >/dev/null 2>&1) &
E2E_PIDS="${E2E_PIDS:-} $!"
notepad=
e2e_wait_for_first notepad 60 bash -c \
    'xdotool search --onlyvisible --pid "$1" --name "Notepad" 2>/dev/null | head -1' _ "$!" ||
    { echo "wine's notepad did not come up" >&2; exit 1; }

measure hook >"$E2E_DIR/hook.result"
measure poll PINLET_BENCH_POLLED_KEYS=1 >"$E2E_DIR/poll.result"
hook=$(cat "$E2E_DIR/hook.result")
poll=$(cat "$E2E_DIR/poll.result")
echo
echo "Under wine ($(wine --version)), $presses presses, $(nproc) cores, $(date -u +%Y-%m-%d)"
printf '%-40s %10s %10s  %s\n' "key to note unmapped (ms)" "median" "worst" "goal"
read -r _ hook_median hook_worst <<<"$hook"
read -r _ poll_median poll_worst <<<"$poll"
printf '%-40s %10s %10s  %s\n' "keyboard hook" "$hook_median" "$hook_worst" "median <= 20, as on X11"
printf '%-40s %10s %10s  %s\n' "100 ms poll (where no hook can be set)" "$poll_median" "$poll_worst" \
    "(reported)"
