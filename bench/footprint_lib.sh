# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the bench scripts share: a program's memory as /proc tells it, medians, the rows with their
# goals, the memory set apart mapping by mapping, and a run under wine. Source it.

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# rollup PID FIELD: one field of /proc/PID/smaps_rollup, in KiB.
rollup() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/smaps_rollup"; }
private_kib() { awk '/^Private_(Clean|Dirty):/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
# CPU time of all the process's threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
stop() { kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null || true; }

# measure_memory NAME PID RUN: 2 s on, the process's resident, proportional and private memory
# and its threads appended to $E2E_DIR/{rss,pss,private,threads}-NAME, its mappings kept as
# $E2E_DIR/smaps-NAME-RUN.
measure_memory() {
    sleep 2
    rollup "$2" Rss >>"$E2E_DIR/rss-$1"
    rollup "$2" Pss >>"$E2E_DIR/pss-$1"
    private_kib "$2" >>"$E2E_DIR/private-$1"
    find "/proc/$2/task" -mindepth 1 -maxdepth 1 | wc -l >>"$E2E_DIR/threads-$1"
    cp "/proc/$2/smaps" "$E2E_DIR/smaps-$1-$3"
}

# cpu_at_rest PID: the % of a core the process takes over 30 s. Call e2e_other_window first:
# with another window in the focus, no caret blinks.
cpu_at_rest() {
    local cpu0 cpu1
    sleep 1
    cpu0=$(cpu_ns "$1")
    sleep 30
    cpu1=$(cpu_ns "$1")
    awk -v ns=$((cpu1 - cpu0)) 'BEGIN {printf "%.3f", 100 * ns / 30e9}'
}

row() { printf '%-38s %9s %9s %10s  %s %s\n' "$@"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v <= t) ? "ok" : "MISSED"}'; }

# memory_rows: a row for each memory figure of pinlet against bare, with the goal.
memory_rows() {
    local figure p b extra
    for figure in rss pss private; do
        p=$(median <"$E2E_DIR/$figure-pinlet")
        b=$(median <"$E2E_DIR/$figure-bare")
        extra=$(awk -v a="$p" -v b="$b" 'BEGIN {printf "%+.1f", (a - b) / 1024}')
        row "$figure after 2 s (KiB, median)" "$p" "$b" "$extra MiB" "<= +4 MiB" "$(verdict "$extra" 4)"
    done
    row "threads after 2 s (median)" "$(median <"$E2E_DIR/threads-pinlet")" \
        "$(median <"$E2E_DIR/threads-bare")" "" "(reported)" ""
}

# by_mapping SMAPS...: resident KiB of each mapping's file ([heap], [anon] and the like for the
# rest), the mean over the runs' copies of /proc/PID/smaps; one "KiB<TAB>name" a line.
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

# mapping_table: where the memory of pinlet and bare differs, each mapping 64 KiB or more apart.
mapping_table() {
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
}

# wine_bench_begin BUILD: wine on its private X server for BUILD (tests/windows/wine.sh, sourced
# first) and a folder of the run's own in E2E_DIR; both go, with every program the run started,
# when the script ends.
wine_bench_begin() {
    E2E_DIR=$(mktemp -d /tmp/pinlet-wine-bench.XXXXXX)
    trap wine_bench_end EXIT
    wine_setup "$1" >/dev/null
}
wine_bench_end() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_DIR"
    wine_teardown
}
