#!/usr/bin/env bash
# Builds, when it is missing, a root of a newer Debian in which the Wayland tests run
# that system's desktops beside Debian 12's, and says where it is:
#   trixie  Debian 13 (KWin 6.3, sway 1.10, GNOME Shell 48, wayfire 0.9), in
#           /var/cache/quindarvel/debian13
#   sid     Debian's newest desktops (GNOME Shell 51, KWin 6.7, sway 1.12, wayfire 0.10 when
#           this was written), in /var/cache/quindarvel/sid
# Usage: newer-desktops.sh [trixie|sid] [root folder]
# QV_DESKTOP_ROOTS names another folder for both roots.
# The root is built in a folder beside it and renamed into place only once every
# package is in, with a stamp naming the packages, so an interrupted or failed build
# is never taken for a ready one and the next call starts afresh. A built root is kept
# as it is (sid too: the tests then run the same desktops until it is deleted). Nothing
# outside that folder is changed; its packages come from the mirror this machine's apt
# names.
set -euo pipefail

suite=${1:-trixie}
case $suite in
    trixie) name=debian13 title="Debian 13" ;;
    sid) name=sid title="Debian sid" ;;
    *) echo "newer-desktops.sh: no root for $suite (trixie or sid)" >&2; exit 2 ;;
esac
root=${2:-${QV_DESKTOP_ROOTS:-/var/cache/quindarvel}/$name}
# What the tests start there, and what they need to start it: buses, gdbus and GTK
# for the fixture's windows, a terminal for sway's.
packages=(kwin-wayland kwin-style-breeze sway wayfire foot gnome-shell mutter gjs
          dbus-daemon dbus-bin libglib2.0-bin libgtk-3-0t64 python3-gi gir1.2-gtk-3.0)
stamp="$suite ${packages[*]}"

if [ -f "$root/.quindarvel-stamp" ] && [ "$(cat "$root/.quindarvel-stamp")" = "$stamp" ]; then
    echo "newer desktops: $title ready in $root"
    exit 0
fi

mirror=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ \
    2>/dev/null | head -n1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}

echo "newer desktops: building $title ($suite) with ${packages[*]} in $root from $mirror"
mkdir -p "$(dirname "$root")"
building="$root.building"
rm -rf "$building"
started=$SECONDS
list=$(IFS=,; echo "${packages[*]}")
# A mirror's Release for sid may be dated before this machine's clock; its signature
# is still checked.
if ! mmdebstrap --quiet --variant=minbase --include="$list" --dpkgopt=force-unsafe-io \
        --aptopt='Acquire::Check-Valid-Until "false"' \
        "$suite" "$building" "$mirror" >"$root.log" 2>&1; then
    echo "newer desktops: could not build the $title root; mmdebstrap said:" >&2
    tail -n 30 "$root.log" >&2
    rm -rf "$building"
    exit 1
fi
echo "$stamp" >"$building/.quindarvel-stamp"
rm -rf "$root"
mv "$building" "$root"
rm -f "$root.log"
echo "newer desktops: $title ready in $root after $((SECONDS - started)) s," \
    "$(du -sh "$root" | cut -f1)"
