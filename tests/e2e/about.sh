#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The about window from the menu, and the icon every window carries.
source "$(dirname "$0")/lib.sh"
e2e_setup_with_note || exit 1
note=$E2E_NOTE

has_icon() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q 'Icon ('; }

e2e_menu_item "$note" 6
about=
e2e_wait_for_first about 5 e2e_visible_window "About Pinlet" "$E2E_PID"
check "About opens the about window" [ -n "$about" ]
check_eq "it is 648 x 678" "648 678" "$(e2e_geometry "$about" | cut -d' ' -f3-4)"

e2e_menu_item "$note" 3
settings=
e2e_wait_for_first settings 5 e2e_visible_window "Pinlet 諸設定" "$E2E_PID"
check_eq "the settings window is 217 x 410" "217 410" "$(e2e_geometry "$settings" | cut -d' ' -f3-4)"

check "the note carries the icon" has_icon "$note"
# xprop reads a property in full only when told to: the icons are some 360 KiB.
icon_sizes() { xprop -id "$1" -len 1000000 _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | xargs; }
check_eq "in every size drawn, 16 to 256 pixels" \
    "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) Icon (256 x 256)" \
    "$(icon_sizes "$note")"
check "the about window carries the icon" has_icon "$about"
check "the settings window carries the icon" has_icon "$settings"

# Closing the note ends the program with both tool windows open.
e2e_close_window "$note"
e2e_wait_for 10 e2e_exited "$E2E_PID"
check "closing the note ends the program" e2e_exited "$E2E_PID"

e2e_finish
