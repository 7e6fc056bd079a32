#!/usr/bin/env bash
# Builds, when it is missing, the Debian 13 root in which the Wayland tests run the
# desktops of today (KWin 6, sway 1.10, GNOME Shell 48) beside Debian 12's, and says
# where it is. Usage: newer-desktops.sh [root folder]
# The root is built in a folder beside it and renamed into place only once every
# package is in, with a stamp naming the packages, so an interrupted or failed build
# is never taken for a ready one and the next call starts afresh. Nothing outside
# that folder is changed; its packages come from the mirror this machine's apt names.
set -euo pipefail

root=${1:-${QV_NEWER_DESKTOPS:-/var/cache/quindarvel/debian13}}
suite=trixie
# What the tests start there, and what they need to start it: buses, gdbus and GTK
# for the fixture's windows, a terminal for sway's.
packages=(kwin-wayland kwin-style-breeze sway foot gnome-shell mutter gjs
          dbus-daemon dbus-bin libglib2.0-bin libgtk-3-0t64 python3-gi gir1.2-gtk-3.0)
stamp="$suite ${packages[*]}"

if [ -f "$root/.quindarvel-stamp" ] && [ "$(cat "$root/.quindarvel-stamp")" = "$stamp" ]; then
    echo "newer desktops: ready in $root"
    exit 0
fi

mirror=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ \
    2>/dev/null | head -n1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}

echo "newer desktops: building Debian 13 ($suite) with ${packages[*]} in $root from $mirror"
mkdir -p "$(dirname "$root")"
building="$root.building"
rm -rf "$building"
started=$SECONDS
list=$(IFS=,; echo "${packages[*]}")
if ! mmdebstrap --quiet --variant=minbase --include="$list" --dpkgopt=force-unsafe-io \
        "$suite" "$building" "$mirror" >"$root.log" 2>&1; then
    echo "newer desktops: could not build the Debian 13 root; mmdebstrap said:" >&2
    tail -n 30 "$root.log" >&2
    rm -rf "$building"
    exit 1
fi
echo "$stamp" >"$building/.quindarvel-stamp"
rm -rf "$root"
mv "$building" "$root"
rm -f "$root.log"
echo "newer desktops: ready in $root after $((SECONDS - started)) s"
