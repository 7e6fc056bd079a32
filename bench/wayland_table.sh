#!/usr/bin/env bash
# The Wayland benchmark's one table: bench/wayland_peers.sh at 1, 10 and 50 entries
# under each compositor the tests start, Debian 12's on this machine and Debian 13's
# and Debian's newest (sid) in the roots scripts/newer-desktops.sh builds, printed as a
# Markdown table of whole runs (what a user waits for), quindarvel's beside the
# alternative's, each the median of R runs. Nothing passes or fails on time.
# Usage: bench/wayland_table.sh <build/linux folder> [runs, default 5]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
runs=${2:-5}
roots=${QV_DESKTOP_ROOTS:-/var/cache/quindarvel}
export QV_GNOME_EXTENSIONS=$build/gnome-extensions
export QV_WAYFIRE_NO_GPU=$build/tests/wayland/libwayfire_no_gpu.so
counts="1 10 50"
peers=$here/bench/wayland_peers.sh
with=$here/tests/wayland/with_wayland.sh

# <root or ""> <compositor>: the lines wayland_peers.sh prints, after the version line.
measure() {
    if [ -z "$1" ]; then
        "$with" "$2" "$peers" "$build" "$counts" "$runs" 2>&1
    else
        "$here/tests/wayland/in_root.sh" "$1" "$here" "$build" -- \
            "$with" "$2" "$peers" "$build" "$counts" "$runs" 2>&1
    fi
}

echo "| desktop | entries | quindarvel, ms | the alternative, ms | exact outer rectangles |"
echo "|---|---:|---:|---:|---|"
for place in "" "$roots/debian13" "$roots/sid"; do
    for compositor in sway kwin gnome wayfire; do
        # Debian 12's wayfire predates the IPC the benchmark's alternative uses.
        [ -z "$place" ] && [ "$compositor" = wayfire ] && continue
        out=$(measure "$place" "$compositor") || { echo "$out" >&2; exit 1; }
        version=$(sed -nE 's/^with_wayland\.sh: (.*) on .*/\1/p' <<<"$out" | head -n1)
        version=$(sed -E 's/ version / /; s/-unknown.*//; s/ branch.*//' <<<"$version")
        system=$(sed -nE 's/^with_wayland\.sh: .* on (.*)$/\1/p' <<<"$out" | head -n1)
        for k in $counts; do
            ours=$(awk -v k="$k" '$2 == k && $3 == "quindarvel" { print $4 }' <<<"$out")
            theirs=$(awk -v k="$k" '$2 == k && $3 != "quindarvel" { print $4 " (" $3 ")" }' \
                <<<"$out")
            exact=$(awk -v k="$k" '$2 == k { printf "%s%s of %s", sep, $8, k; sep = ", " }' \
                <<<"$out")
            echo "| $version ($system) | $k | $ours | $theirs | $exact |"
        done
    done
done
