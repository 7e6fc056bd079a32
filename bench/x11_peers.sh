#!/usr/bin/env bash
# quindarvel's X11 build side by side with xdotool and wmctrl under openbox: the same
# windows (M of them), the same K entries, each doubling one window, either near the
# bottom of the stack (the first windows made) or near its top (the last ones). Prints
# the time per entry and how many windows landed on exactly the outer rectangle the
# rules give. Run inside tests/x11/with_x.sh openbox.
# Usage: x11_peers.sh <build/linux folder> [K, default 10] [window counts, default "10 100 1000"]
set -euo pipefail
build=$(realpath "$1")
k=${2:-10}
counts=${3:-10 100 1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/quindarvel" "$work/"

now() { date +%s%N; }
source "$(dirname "$0")/../tests/fixture_client.sh"

# Starts the fixture with M windows.
start_windows() {
    local m=$1
    fixture_start "$build/tests/x11/x11_fixture"
    for i in $(seq 0 $((m - 1))); do
        fixture_window "$(((i % 25) * 64)) $(((i / 25) % 20 * 50)) 60 40 nw" "$(printf 'qv-peer %04d' "$i")"
    done
    fixture_go
}

# The rules' outer rectangle for doubling: each edge moves out by half the size.
doubled() {
    read -r l t r b <<<"$1"
    local w=$((r - l)) h=$((b - t))
    echo "$((l - w / 2)) $((t - h / 2)) $((l - w / 2 + 2 * w)) $((t - h / 2 + 2 * h))"
}

printf '%6s  %-7s %-11s %14s  %s\n' M targets tool "ms per entry" "exact outer rectangles"
for m in $counts; do
  for where in bottom top; do
    targets=()
    for j in $(seq 0 $((k - 1))); do
        if [ "$where" = bottom ]; then targets+=("$j"); else targets+=($((m - 1 - j))); fi
    done
    for tool in quindarvel xdotool wmctrl; do
        start_windows "$m"
        fixture_dump
        before=("${rects[@]}")
        read -r ext_l ext_r ext_t ext_b < <(xprop -id "${ids[0]}" _NET_FRAME_EXTENTS |
            sed -E 's/.*= //; s/,//g')
        config=""
        for i in "${targets[@]}"; do config+=$(printf 'qv-peer %04d\r\n100\r\nX' "$i"); config=${config%X}; done
        printf '%s' "$config" >"$work/quindarvel.cfg"
        start=$(now)
        case $tool in
            quindarvel) "$work/quindarvel" ;;
            *)
                for i in "${targets[@]}"; do
                    read -r l t r b <<<"$(doubled "${before[$i]}")"
                    cw=$((r - l - ext_l - ext_r)) ch=$((b - t - ext_t - ext_b))
                    name=$(printf 'qv-peer %04d' "$i")
                    if [ "$tool" = xdotool ]; then
                        xdotool search --name "^$name\$" windowsize %1 "$cw" "$ch" windowmove %1 "$l" "$t"
                    else
                        wmctrl -r "$name" -e "0,$l,$t,$cw,$ch"
                    fi
                done
                ;;
        esac
        end=$(now)
        # The window manager acts on the requests in its own time: read the windows
        # once the targets are where the rules put them, or have held still for five
        # seconds (at most two minutes).
        fixture_dump
        still=0
        for _ in $(seq 120); do
            exact=0
            for i in "${targets[@]}"; do
                [ "${rects[$i]}" = "$(doubled "${before[$i]}")" ] && exact=$((exact + 1))
            done
            [ "$exact" -eq "$k" ] && break
            previous=("${rects[@]}")
            sleep 1
            fixture_dump
            if [ "${previous[*]}" = "${rects[*]}" ]; then still=$((still + 1)); else still=0; fi
            [ "$still" -ge 5 ] && break
        done
        exact=0
        for i in "${targets[@]}"; do
            [ "${rects[$i]}" = "$(doubled "${before[$i]}")" ] && exact=$((exact + 1))
        done
        awk -v m="$m" -v where="$where" -v tool="$tool" -v ns=$((end - start)) -v k="$k" \
            -v exact="$exact" \
            'BEGIN { printf "%6d  %-7s %-11s %14.2f  %d of %d\n", m, where, tool, ns / 1e6 / k, exact, k }'
        fixture_stop
    done
  done
done
