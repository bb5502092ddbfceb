#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Pinlet needs to build, run and test, skipping those already there.
#   scripts/install-deps.sh           build and run
#   scripts/install-deps.sh --package also what makes the Debian package (scripts/package.sh)
#   scripts/install-deps.sh --test    also the tests' X server, window manager and tools
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libx11-dev libgl-dev
    libxi-dev # XInput 2 raw key events: the hot keys act the moment a key goes down
    qt6-wayland # Qt's Wayland platform: the note where no X server can be reached
    fonts-morisawa-bizud-gothic # the note's typeface, "BIZ UDPGothic"
    qt6-l10n-tools # lrelease makes the English translation built into the program
)
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--test" ]; then
    # dpkg-buildflags and dpkg-shlibdeps (the package's dependencies from what the program
    # links), and file, which CPack asks which files are programs.
    packages+=(dpkg-dev file)
fi
if [ "${1:-}" = "--test" ]; then
    packages+=(
        # The package's checks and its test: Debian's, AppStream's and the desktops' validators
        # (xhost, which lets the test's user into the X server, comes with x11-xserver-utils).
        lintian appstream desktop-file-utils
        clang clang-format libclang-rt-14-dev # the sanitizer build, formatting check, fuzzers
        lld # links the fifty test programs of each build in a third of the default linker's time
        shellcheck                            # the check of the shell scripts
        python3 # the checks of the links in README.md and docs/ and of the translations
        xvfb openbox xdotool x11-utils wmctrl xclip # X server, window manager, input, clipboard
        imagemagick                           # screenshots and pixel colours
        libxtst-dev                           # the benchmark's key presses (XTEST)
        xauth procps
        x11-xserver-utils  # xrandr (several monitors, one taken away) and xhost
        x11-session-utils  # xsm, a real X session manager: a session saved and restored
        # Real clients of the e2e tier: a screen reader's AT-SPI client on the system's Python
        # (its own session bus from dbus-daemon), and a Japanese input method with its Qt 6
        # module (Anthy, since Mozc's server refuses to run as root, as CI does).
        dbus-daemon at-spi2-core python3-pyatspi
        fcitx5 fcitx5-anthy fcitx5-frontend-qt6
        # The Windows build (scripts/build-windows.sh): MinGW-w64 with the posix thread model
        # that Qt for MinGW needs, its runtime DLLs the program carries, windres, objdump and
        # strip; run under wine (64-bit only); the installer made by NSIS.
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev
        binutils-mingw-w64-x86-64 xz-utils wine wine64 nsis
        weston # a Wayland compositor (headless, without XWayland) for the native Wayland test
        # The desktop portal's global shortcuts for real: the portal frontend, KDE's backend and
        # shortcut service (run off any display), and gdbus to set a shortcut off.
        xdg-desktop-portal xdg-desktop-portal-kde libkf5globalaccel-bin libglib2.0-bin
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
