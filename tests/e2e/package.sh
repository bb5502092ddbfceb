#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a user meets it: built by scripts/package.sh and checked by lintian,
# appstreamcli and desktop-file-validate; installed with apt-get; /usr/bin/Pinlet started by a
# user made for the test, a memo typed, the note closed, the memo found in that user's
# ~/.config/Pinlet and read back at the next start; removed with apt-get. A portable copy in a
# folder the user cannot write keeps its settings in the same place. Installing needs root: as
# anyone else the test ends after the checks of the package, skipped (exit 77).
source "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)

e2e_setup || exit 1
started=$EPOCHSECONDS

# The package, from the release build folder the script keeps (only what changed is built).
deb=$("$repo/scripts/package.sh" 2>"$E2E_DIR/package.log" | tail -1)
check "scripts/package.sh makes pinlet_<version>_<arch>.deb" \
    bash -c '[[ $1 =~ /pinlet_[0-9.]+_[a-z0-9]+\.deb$ && -f $1 ]]' _ "$deb" ||
    { cat "$E2E_DIR/package.log" >&2; exit 1; }
e2e_log "package built in $((EPOCHSECONDS - started)) s"
check_eq "the package is built with CMake's default generator, as Debian's tools build it" \
    "${CMAKE_GENERATOR:-Unix Makefiles}" \
    "$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$repo/build-package/CMakeCache.txt")"

# What Debian's and the desktops' tools say of it.
lintian_issues() { lintian "$deb" 2>/dev/null | grep -E '^[EW]:'; }
check_eq "lintian finds no error and no warning" "" "$(lintian_issues)"
unpacked="$E2E_DIR/unpacked"
dpkg-deb -x "$deb" "$unpacked"
check "the desktop entry is valid" \
    desktop-file-validate "$unpacked/usr/share/applications/io.github.pinlet.pinlet.desktop"
# Pedantic: what it only hints at is shown by software centres all the same.
appstream_issues() {
    appstreamcli validate --pedantic --no-net "$unpacked/usr/share/metainfo/$1" 2>&1 |
        grep -E '^[EWIP]:'
}
check_eq "the AppStream metadata are valid, also to the pedantic" "" \
    "$(appstream_issues io.github.pinlet.pinlet.metainfo.xml)"
# FILE TEXT...: FILE holds every TEXT.
holds_all() {
    local file=$1 text
    shift
    for text; do grep -qF -- "$text" "$file" || return 1; done
}
check "the AppStream metadata give the licences" holds_all \
    "$unpacked/usr/share/metainfo/io.github.pinlet.pinlet.metainfo.xml" \
    '<project_license>MIT</project_license>' '<metadata_license>CC0-1.0</metadata_license>'
icons=()
for side in 16 24 32 48 64 128 256; do icons+=("usr/share/icons/hicolor/${side}x${side}/apps/pinlet.png"); done
for path in usr/bin/Pinlet "${icons[@]}" usr/share/icons/hicolor/scalable/apps/pinlet.svg \
    usr/share/man/man1/Pinlet.1.gz usr/share/doc/pinlet/copyright; do
    check "the package holds /$path" [ -f "$unpacked/$path" ]
done
check "its copyright file gives the MIT licence in Debian's machine-readable format" \
    holds_all "$unpacked/usr/share/doc/pinlet/copyright" \
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    'License: MIT' 'Permission is hereby granted, free of charge'
check "it depends on the note's typeface" \
    bash -c 'dpkg-deb -f "$1" Depends | grep -q fonts-morisawa-bizud-gothic' _ "$deb"
check "its dependencies name the Qt libraries the program links" \
    bash -c 'dpkg-deb -f "$1" Depends | grep -q "libqt6widgets6 (>="' _ "$deb"

if [ "$(id -u)" -ne 0 ]; then
    e2e_finish
    echo "SKIP: installing the package needs root (apt-get, useradd)"
    exit 77
fi
if dpkg-query -W -f='${Status}' pinlet 2>/dev/null | grep -q "install ok installed"; then
    e2e_finish
    echo "SKIP: pinlet is installed on this machine; the test would replace and remove it"
    exit 77
fi

# A user of the test's own, with a home and a runtime folder of its own, whom the X server lets
# in. The test's folder lets the user pass through to them, and to the portable copy below.
user="pinlet-e2e-$$"
installed=0
finish_package_test() {
    local pid
    for pid in ${E2E_PIDS:-}; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    [ "$installed" -eq 1 ] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pinlet >/dev/null
    id "$user" >/dev/null 2>&1 && userdel "$user"
    e2e_teardown
}
trap finish_package_test EXIT
chmod 711 "$E2E_DIR"
useradd --create-home --home-dir "$E2E_DIR/home" --shell /usr/sbin/nologin "$user"
home="$E2E_DIR/home"
run="$E2E_DIR/run"
install -d -m 700 -o "$user" -g "$user" "$run"
xhost "+SI:localuser:$user" >/dev/null
as_user=(setpriv "--reuid=$user" "--regid=$user" --init-groups
    env -i "HOME=$home" "USER=$user" "LOGNAME=$user" "DISPLAY=$DISPLAY" "XDG_RUNTIME_DIR=$run"
    "LANG=${LANG:-C.UTF-8}" PATH=/usr/bin:/bin PINLET_NO_START_BOX=1)

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$E2E_DIR/apt.log" 2>&1 &&
    installed=1
check "apt-get installs the package" [ "$installed" -eq 1 ] || cat "$E2E_DIR/apt.log" >&2
check "/usr/bin/Pinlet is there" [ -x /usr/bin/Pinlet ]
settings="$home/.config/Pinlet/Pinlet.ini"
check "--help names the user's settings file" \
    bash -c '"$@" /usr/bin/Pinlet --help | grep -qxF "Settings file: $0"' "$settings" "${as_user[@]}"
# Root could write into /usr/bin: the installed program keeps out of it all the same.
check "run as root, it names root's own settings file" bash -c \
    'HOME=$0 XDG_CONFIG_HOME= /usr/bin/Pinlet --help | grep -qxF "Settings file: $0/.config/Pinlet/Pinlet.ini"' \
    "$E2E_DIR/root-home"

# installed_note LOGS PROGRAM: starts PROGRAM as the user and waits for its note; sets E2E_PID,
# E2E_NOTE.
installed_note() {
    mkdir -p "$E2E_DIR/$1"
    (cd / && exec "${as_user[@]}" "$2" >"$E2E_DIR/$1/stdout.log" 2>"$E2E_DIR/$1/stderr.log") &
    E2E_PID=$!
    E2E_PIDS="${E2E_PIDS:-} $E2E_PID"
    e2e_accept_information_box "$E2E_PID" || return 1
    # A search while the box goes away can miss the note: look until it is found.
    e2e_wait_for_first E2E_NOTE 5 e2e_windows Form1 "$E2E_PID" || return 1
}
# type_and_close KEYS TEXT: types into the note after KEYS (ctrl+a to replace, End to add) and
# closes it through the window manager.
type_and_close() {
    e2e_focus "$E2E_NOTE" || return 1
    xdotool key "$1"
    xdotool type --delay 20 "$2"
    e2e_close_window "$E2E_NOTE"
    e2e_wait_for 15 e2e_exited "$E2E_PID"
}
memo() { e2e_value "$settings" edit text; }

check "the installed note starts for the user" installed_note installed /usr/bin/Pinlet
check "typed and closed, the note ends" type_and_close ctrl+a "packaged memo"
check_eq "the memo is in the user's ~/.config/Pinlet/Pinlet.ini" "packaged memo" "$(memo)"
check_eq "the file is the user's" "$user" "$(stat -c %U "$settings")"
check_eq "Pinlet's folder is the user's alone" 700 "$(stat -c %a "$(dirname "$settings")")"
check "nothing is written beside the program" [ ! -e /usr/bin/Pinlet.ini ]

check "the next start shows the note" installed_note installed-again /usr/bin/Pinlet
check "typed at the end and closed, it ends" type_and_close End ", read back"
check_eq "the memo was read back and added to" "packaged memo, read back" "$(memo)"

# A copy of the portable build, installed by hand into a folder the user cannot write and
# holding no settings file: it keeps them in the user's configuration folder too.
portable="$E2E_DIR/portable"
e2e_copy_program "$portable"
chmod 755 "$portable"
check "the portable build in a read-only folder starts" installed_note portable "$portable/Pinlet"
check "typed and closed, it ends" type_and_close End " again"
check_eq "it read and wrote the user's file" "packaged memo, read back again" "$(memo)"
check "nothing is written beside it" [ ! -e "$portable/Pinlet.ini" ]

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pinlet >"$E2E_DIR/apt.log" 2>&1 &&
    installed=0
check "apt-get removes the package" [ "$installed" -eq 0 ]
check "/usr/bin/Pinlet is gone" [ ! -e /usr/bin/Pinlet ]
check "the user's settings stay" [ -f "$settings" ]

e2e_log "package test took $((EPOCHSECONDS - started)) s"
e2e_finish
