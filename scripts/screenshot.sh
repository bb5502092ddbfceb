#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes README's screenshot: the note and its menu in a private X server, into docs/.
#   scripts/screenshot.sh [path/to/Pinlet]
set -euo pipefail
cd "$(dirname "$0")/.."
PINLET_BINARY=$(realpath "${1:-build/Pinlet}")
export PINLET_BINARY
source tests/e2e/lib.sh
e2e_setup
dir="$E2E_DIR/note"
e2e_copy_program "$dir"
printf '[form]\ntop=40\nleft=40\nwidth=320\n[edit]\ntext=14:00 歯医者 / 牛乳を買う\nheight=18\n' >"$dir/Pinlet.ini"
e2e_start_note "$dir"
read -r x y _ _ < <(e2e_geometry "$E2E_NOTE")
xdotool mousemove $((x + 200)) $((y + 12)) click 3
sleep 0.6
import -window root -crop 520x300+0+0 +repage docs/screenshot.png
echo "docs/screenshot.png"
