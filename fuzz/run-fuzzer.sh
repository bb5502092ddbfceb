#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run-fuzzer.sh FUZZER SEED_CORPUS SECONDS: runs a fuzzer for a bounded time on a copy of its
# seed corpus (the committed seeds stay as they are). Fails on a crash, a leak or a timeout.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$seeds"/. "$work/"
# A line of a megabyte in a section that never ends, too large to commit as a seed.
{ printf '[edit]\ntext='; head -c 1048576 /dev/zero | tr '\0' 'a'; printf '\n[form'; } >"$work/megabyte-line"
"$fuzzer" -max_total_time="$seconds" -max_len=1100000 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" 2>&1 | tail -15
