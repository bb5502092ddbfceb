#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Pinlet and starts it: build/Pinlet, with its settings file
# "Pinlet.ini" beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/Pinlet "$@"
