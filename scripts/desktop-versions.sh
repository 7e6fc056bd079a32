#!/usr/bin/env bash
# Prints, as a Markdown table, the versions of the desktops the Linux tests start: the
# X11 window managers and Debian 12's sway, KWin and GNOME Shell on this machine, and
# the same three in the Debian 13 root that scripts/newer-desktops.sh builds. Each suite
# also prints the version it ran against in its own log.
# Usage: desktop-versions.sh [Debian 13 root]
set -euo pipefail
root=${1:-${QV_NEWER_DESKTOPS:-/var/cache/quindarvel/debian13}}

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
system() { (. "${1:-}/etc/os-release" && echo "$PRETTY_NAME"); }

echo "| Desktop | $(system) | $(system "$root") |"
echo "|---|---|---|"
row() {  # <name> <package> [package in Debian 13]
    local newer="—"
    if [ -n "${3:-}" ]; then newer=$(version "$3" "$root"); fi
    echo "| $1 | $(version "$2") | ${newer:-not built} |"
}
for wm in openbox twm jwm fluxbox icewm pekwm evilwm metacity; do row "X11: $wm" "$wm"; done
row "X11: compiz" compiz-core
row "X11: i3" i3-wm
row "sway" sway sway
row "KDE Plasma: KWin" kwin-wayland kwin-wayland
row "GNOME Shell" gnome-shell gnome-shell
