#!/usr/bin/env bash
# Prints, as a Markdown table, the versions of the desktops the Linux tests start: the
# X11 window managers and Debian 12's sway, KWin and GNOME Shell on this machine, and
# the same three and wayfire (whose Debian 12 version predates the IPC quindarvel
# uses) in the roots of Debian 13 and of Debian's newest (sid) that
# scripts/newer-desktops.sh builds. Each suite also prints the version it ran against in
# its own log.
# Usage: desktop-versions.sh [folder of the roots]
set -euo pipefail
roots=${1:-${QV_DESKTOP_ROOTS:-/var/cache/quindarvel}}
newer=("$roots/debian13" "$roots/sid")

version() {  # <package> [root]: its version without Debian's epoch and revision
    local v
    if [ -n "${2:-}" ]; then
        v=$(chroot "$2" dpkg-query -W -f='${Version}' "$1" 2>/dev/null) || v=""
    else
        v=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null) || v=""
    fi
    v=${v#*:}
    echo "${v%%[-+~]*}"
}
system() {
    if [ -n "${1:-}" ] && [ ! -f "$1/etc/os-release" ]; then echo "$1 (not built)"; return; fi
    (. "${1:-}/etc/os-release" && echo "$PRETTY_NAME")
}

echo "| Desktop | $(system) | $(system "${newer[0]}") | $(system "${newer[1]}") |"
echo "|---|---|---|---|"
row() {  # <name> <package here, or - for none> [package in the newer roots]
    local here="—" root v
    [ "$2" = - ] || here=$(version "$2")
    local line="| $1 | $here |"
    for root in "${newer[@]}"; do
        v="—"
        if [ -n "${3:-}" ]; then v=$(version "$3" "$root"); fi
        line+=" ${v:-not built} |"
    done
    echo "$line"
}
for wm in openbox twm jwm fluxbox icewm pekwm evilwm metacity; do row "X11: $wm" "$wm"; done
row "X11: compiz" compiz-core
row "X11: i3" i3-wm
row "sway" sway sway
row "KDE Plasma: KWin" kwin-wayland kwin-wayland
row "GNOME Shell" gnome-shell gnome-shell
row "wayfire" - wayfire
