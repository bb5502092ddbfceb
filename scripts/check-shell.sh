#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when shellcheck finds anything in the project's shell scripts (.shellcheckrc says what is
# left out on purpose).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t scripts < <(git ls-files -- 'scripts/*.sh' 'tests/e2e/*.sh' 'tests/windows/*.sh' 'tests/scripts/*.sh' 'bench/*.sh' 'fuzz/*.sh')
shellcheck "${scripts[@]}"
