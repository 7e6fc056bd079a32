#!/usr/bin/env bash
# Installs, on a Debian machine, what building and testing quindarvel needs: the
# native toolchain with GoogleTest, MinGW-w64 for both Windows targets, Wine (32- and
# 64-bit), Xvfb, XCB, xterm and the window managers of the X11 tests, sd-bus for the
# Wayland desktops, a header-only JSON library (the check's report on every platform,
# and what the Wayland desktops answer), sway, KWin, GNOME Shell (with mutter and gjs)
# and GTK for their tests, Python to unpack GNOME Shell extensions there, and any
# further packages named on the command line; then the roots of Debian 13 and of
# Debian's newest (sid) in which the tests run those systems' desktops
# (scripts/newer-desktops.sh; not with QV_ROOT_LATER set).
# Packages already present, and a root already built, are left alone; nothing is
# fetched then.
set -euo pipefail

packages=(cmake make g++ libgtest-dev clang-format clang libclang-rt-14-dev
          g++-mingw-w64-i686 g++-mingw-w64-x86-64
          wine wine32:i386 wine64 xvfb
          zip unzip pkg-config libxcb1-dev openbox twm jwm fluxbox icewm pekwm evilwm xfonts-base
          i3-wm metacity
          compiz-core compiz-plugins compiz-gnome dbus x11-utils xterm
          libsystemd-dev nlohmann-json3-dev
          sway foot kwin-wayland kwin-style-breeze gnome-shell mutter gjs python3
          libgtk-3-dev libglib2.0-bin
          mmdebstrap "$@")

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != "installed" ]; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends -qq \
        "${missing[@]}" >/dev/null
fi

# scripts/test.sh builds the roots itself, while it compiles.
if [ -z "${QV_ROOT_LATER:-}" ]; then
    for suite in trixie sid; do $sudo "$(dirname "$0")/newer-desktops.sh" "$suite"; done
fi
