#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the formatting check, the unit, widget
# and end-to-end tiers (warnings are errors), then the unit and widget tiers again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

echo "== formatting"
scripts/check-format.sh

echo "== build and test"
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

echo "== sanitizers: unit and widget tests"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan
