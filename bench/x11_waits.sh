#!/usr/bin/env bash
# How long a run of the X11 build takes where the window manager grants a size of its
# own rather than the one asked for: an xterm (its sizes are whole character cells)
# under openbox, metacity and evilwm (which moves a frame without telling its client),
# and the same xterm under the tiling manager i3. Each run zooms the xterm, by +25 %
# and -20 % in turn; prints the median and the range of the runs' times, and where the
# xterm's frame ended (from quindarvel-check).
# Nothing here passes or fails on time.
# Usage: bench/x11_waits.sh <linux build folder> [runs, default 9]
set -euo pipefail
if [ "${1:-}" = --inside ]; then
    build=$2 runs=$3
    work=$(mktemp -d)
    trap 'kill "$term" 2>/dev/null || true; rm -rf "$work"' EXIT
    cp "$build/quindarvel" "$build/quindarvel-check" "$work/"
    xterm -T qx-bench-term -geometry 80x24+300+200 2>/dev/null &
    term=$!
    for _ in $(seq 100); do
        "$work/quindarvel-check" --windows | grep -q qx-bench-term && break
        sleep 0.1
    done
    sleep 0.5
    times=()
    for i in $(seq "$runs"); do
        if [ $((i % 2)) -eq 1 ]; then p=25; else p=-20; fi
        printf 'qx-bench-term\r\n%s\r\n' "$p" >"$work/quindarvel.cfg"
        start=$(date +%s%N)
        "$work/quindarvel"
        times+=($((($(date +%s%N) - start) / 1000000)))
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
    printf '%-9s %4d runs: median %5d ms, %d to %d ms; the xterm ends at %s\n' "$QV_WM" "$runs" \
        "$median" "$(head -n1 <<<"$sorted")" "$(tail -n1 <<<"$sorted")" \
        "$("$work/quindarvel-check" | sed -nE 's/.*"qx-bench-term" (\(.*)/\1/p' | head -n1)"
    exit 0
fi
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: bench/x11_waits.sh <linux build folder> [runs]}")
runs=${2:-9}
scripts/install-deps.sh xterm metacity dbus evilwm xfonts-base
for wm in openbox metacity evilwm i3; do
    tests/x11/with_x.sh "$wm" "$PWD/bench/x11_waits.sh" --inside "$build" "$runs"
done
