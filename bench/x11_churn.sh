#!/usr/bin/env bash
# How long a run of the X11 build takes while windows come and go: the fixture keeps
# making windows titled "qx-churn <n>", 20 alive at a time, one a millisecond, while
# a run of 201 entries names them (200 entries) and then a stable window, as the X11
# test of windows that come and go does; under jwm on a busy machine that test's run
# once went past its 30 s. Each run gets a server and a manager of its own, as the test
# does: a manager still working through the windows of an earlier run's churn (jwm
# manages some 600 a second here, fewer than the fixture makes) keeps the server busy
# for every client, whatever the run does. Prints each run's time and the median.
# Nothing here passes or fails on time.
# Usage: bench/x11_churn.sh <linux build folder> [runs, default 10] [managers, default
# "jwm openbox metacity evilwm"]
set -euo pipefail
if [ "${1:-}" = --inside ]; then
    build=$2 percentage=$3
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$build/quindarvel" "$work/"
    source "$(dirname "$0")/../tests/fixture_client.sh"
    fixture_start "$build/tests/x11/x11_fixture"
    fixture_window "100 100 400 200 nw" "qx-stable target"
    fixture_go
    config=""
    for _ in $(seq 100); do config+=$'qx-churn\r\n0\r\nqx-churn 1\r\n10\r\n'; done
    config+=$'qx-stable target\r\n'"$percentage"$'\r\n'
    printf '%s' "$config" >"$work/quindarvel.cfg"
    fixture_command "churn 20 $(fixture_hex "qx-churn ")"
    [ "$answer" = churning ] || { echo "the fixture did not churn: $answer" >&2; exit 1; }
    start=$(date +%s%N)
    "$work/quindarvel"
    echo "run-ms $((($(date +%s%N) - start) / 1000000))"
    fixture_command stop
    fixture_stop
    exit 0
fi
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: bench/x11_churn.sh <linux build folder> [runs] [managers]}")
runs=${2:-10}
managers=${3:-jwm openbox metacity evilwm}
scripts/install-deps.sh metacity dbus evilwm xfonts-base
for wm in $managers; do
    times=()
    for i in $(seq "$runs"); do
        out=$(tests/x11/with_x.sh "$wm" "$PWD/bench/x11_churn.sh" --inside "$build" 10)
        times+=("$(sed -n 's/^run-ms //p' <<<"$out")")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
    printf '%-9s %3d runs: median %6d ms; each: %s\n' "$wm" "$runs" "$median" "${times[*]}"
done
