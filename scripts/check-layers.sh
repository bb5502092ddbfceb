#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a file of core/ includes a system header: core is the logic tested without a
# display on every system, and what needs the system lives in platform/ behind core's small
# interfaces. Qt's headers and the C++ standard library's (no ".h") are what core may include.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*\.h>' -- 'src/core/*' || true)
if [ -n "$found" ]; then
    echo "core includes a system header; move the code that needs it to platform/:" >&2
    echo "$found" >&2
    exit 1
fi
