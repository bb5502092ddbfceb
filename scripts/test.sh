#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the formatting check, the Windows-only
# sources through a cross compiler, the unit, widget and end-to-end tiers (warnings are errors),
# then all of them but the soak again under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, with the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

echo "== formatting"
scripts/check-format.sh

echo "== shell scripts"
scripts/check-shell.sh

echo "== links in README.md and docs/"
python3 scripts/check-links.py

echo "== Windows sources (MinGW-w64 cross compiler)"
scripts/check-windows.sh

echo "== build and test"
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

echo "== sanitizers: unit, widget and end-to-end tests, fuzzers"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan
