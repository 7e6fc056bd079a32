#!/usr/bin/env bash
# quindarvel on a Wayland compositor beside what a user would script instead: under
# sway one swaymsg command per entry, under KWin one script loaded, run and unloaded
# with gdbus per entry, under GNOME one gdbus call to quindarvel's extension per entry
# (after one call for the windows' ids), under wayfire one python3 script of the same
# IPC calls per entry (list the views, configure the one with the entry's title). The
# same windows, K entries each zooming one of the first K windows (the rules' rectangle
# worked out by this script for the others), R runs of each, doubling the windows and
# halving them back by turns. Prints the median time of the whole run (what a user waits for) and per
# entry, and how many windows landed on exactly the outer rectangle the rules give.
# Nothing passes or fails on time. Run inside
# tests/wayland/with_wayland.sh sway|kwin|gnome|wayfire.
# Usage: wayland_peers.sh <build/linux folder> ["K..." default 10] [runs, default 5]
set -euo pipefail
build=$(realpath "$1")
counts=${2:-10}
runs=${3:-5}
windows=0
for k in $counts; do [ "$k" -gt "$windows" ] && windows=$k; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/quindarvel" "$work/"
source "$(dirname "$0")/../tests/fixture_client.sh"
now() { date +%s%N; }

# The starting outer rectangle of window i: a grid with room for each to double.
home() { echo $((100 + (i % 5) * 300)) $((80 + (i / 5 % 3) * 300)) 150 120; }

# The rules' outer rectangle for a zoom of 100 % (each edge moves out by half the size)
# or -50 % (in by a quarter): exact for the sizes home() gives and their doubles.
zoomed() {  # <rect> <100|-50>
    read -r l t r b <<<"$1"
    local w=$((r - l)) h=$((b - t))
    if [ "$2" = 100 ]; then
        echo "$((l - w / 2)) $((t - h / 2)) $((l - w / 2 + 2 * w)) $((t - h / 2 + 2 * h))"
    else
        echo "$((l + w / 4)) $((t + h / 4)) $((l + w / 4 + w / 2)) $((t + h / 4 + h / 2))"
    fi
}

title() { printf 'qw-peer %02d' "$1"; }

fixture_start "$build/tests/wayland/wl_fixture"
for i in $(seq 0 $((windows - 1))); do fixture_window "100 80" "$(title "$i")"; done
fixture_go

case $QV_COMPOSITOR in
    sway) peer=swaymsg ;;
    kwin)
        peer=gdbus
        # KWin 6 keeps a loaded script's object at /Scripting/Script<id>, KWin 5 at /<id>.
        kwin_object=/
        gdbus call --session --dest org.kde.KWin --object-path /KWin \
            --method org.kde.KWin.supportInformation | grep -qE 'KWin version: [6-9]' &&
            kwin_object=/Scripting/Script
        ;;
    gnome) peer=gdbus ;;
    wayfire) peer=python3 ;;
esac

gnome_call() {  # <method> [arguments...]: a call to quindarvel's GNOME Shell extension
    local method=$1
    shift
    gdbus call --session --dest org.gnome.Shell --object-path /org/quindarvel/Windows \
        --method "org.quindarvel.Windows.$method" "$@"
}

kwin_place() {  # <title> <x> <y> <w> <h>, as a user's script would, with gdbus
    local file=$work/peer.js id
    cat >"$file" <<JS
var list = typeof workspace.windowList === "function" ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i)
    if (list[i].caption === "$1") list[i].frameGeometry = {x: $2, y: $3, width: $4, height: $5};
JS
    id=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$file" qv-peer | tr -dc '0-9')
    gdbus call --session --dest org.kde.KWin --object-path "$kwin_object$id" \
        --method org.kde.kwin.Script.run >/dev/null
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.unloadScript qv-peer >/dev/null
}

wayfire_place() {  # <title> <x> <y> <w> <h>, as a user's script would, over wayfire's IPC
    python3 - "$@" <<'PY'
import json, os, socket, struct, sys

title = sys.argv[1]
x, y, width, height = map(int, sys.argv[2:6])
ipc = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
ipc.connect(os.environ["WAYFIRE_SOCKET"])


def receive(size):
    data = b""
    while len(data) < size:
        chunk = ipc.recv(size - len(data))
        if not chunk:
            sys.exit("wayfire closed its socket")
        data += chunk
    return data


def call(method, data):  # a 32-bit little-endian length, then the JSON, both ways
    request = json.dumps({"method": method, "data": data}).encode()
    ipc.sendall(struct.pack("<I", len(request)) + request)
    return json.loads(receive(struct.unpack("<I", receive(4))[0]))


for view in call("window-rules/list-views", {}):
    if view.get("title") == title:
        geometry = {"x": x, "y": y, "width": width, "height": height}
        call("window-rules/configure-view", {"id": view["id"], "geometry": geometry})
PY
}

printf '%-8s %3s %-11s %10s %14s  %s\n' desktop K tool "ms per run" "ms per entry" \
    "exact outer rectangles"
# Each tool's runs start from the windows at home and alternately double them and halve
# them back, so that no run waits for the fixture to put them back.
for k in $counts; do
for tool in quindarvel "$peer"; do
    times=() exact_counts=()
    for i in $(seq 0 $((k - 1))); do
        fixture_command "place $i $(home)"
        [ "$answer" = placed ] || { echo "the fixture did not place a window" >&2; exit 1; }
    done
    for run in $(seq "$runs"); do
        percentage=100
        [ $((run % 2)) -eq 0 ] && percentage=-50
        fixture_dump
        before=("${rects[@]}")
        config=""
        for i in $(seq 0 $((k - 1))); do config+="$(title "$i")"$'\n'"$percentage"$'\n'; done
        printf '%s' "$config" >"$work/quindarvel.cfg"
        start=$(now)
        case $tool in
            quindarvel) "$work/quindarvel" ;;
            swaymsg)
                for i in $(seq 0 $((k - 1))); do
                    read -r l t r b <<<"$(zoomed "${before[$i]}" "$percentage")"
                    swaymsg "[title=\"^$(title "$i")\$\"] resize set width $((r - l)) px height \
$((b - t)) px, move absolute position $l px $t px" >/dev/null
                done
                ;;
            gdbus)
                [ "$QV_COMPOSITOR" = gnome ] && listed=$(gnome_call List)
                for i in $(seq 0 $((k - 1))); do
                    read -r l t r b <<<"$(zoomed "${before[$i]}" "$percentage")"
                    if [ "$QV_COMPOSITOR" = kwin ]; then
                        kwin_place "$(title "$i")" "$l" "$t" $((r - l)) $((b - t))
                    else
                        # gdbus names the type of the first item's id alone.
                        id=$(grep -oE "\((uint64 )?[0-9]+, '$(title "$i")'" <<<"$listed" |
                            sed -E 's/\((uint64 )?([0-9]+),.*/\2/')
                        gnome_call Place "[(uint64 $id, $l, $t, $((r - l)), $((b - t)))]" 1000 \
                            >/dev/null
                    fi
                done
                ;;
            python3)
                for i in $(seq 0 $((k - 1))); do
                    read -r l t r b <<<"$(zoomed "${before[$i]}" "$percentage")"
                    wayfire_place "$(title "$i")" "$l" "$t" $((r - l)) $((b - t))
                done
                ;;
        esac
        times+=($(($(now) - start)))
        # The windows once they have held still (at most five seconds).
        fixture_dump
        for _ in $(seq 50); do
            previous=("${rects[@]}")
            sleep 0.1
            fixture_dump
            [ "${previous[*]}" = "${rects[*]}" ] && break
        done
        exact=0
        for i in $(seq 0 $((k - 1))); do
            [ "${rects[$i]}" = "$(zoomed "${before[$i]}" "$percentage")" ] && exact=$((exact + 1))
        done
        exact_counts+=("$exact")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    awk -v d="$QV_COMPOSITOR" -v k="$k" -v tool="$tool" -v ns="$median" \
        -v exact="$(printf '%s\n' "${exact_counts[@]}" | sort -n | head -n1)" \
        'BEGIN { printf "%-8s %3d %-11s %10.2f %14.2f  at least %d of %d in every run\n", d, k, tool, ns / 1e6, ns / 1e6 / k, exact, k }'
done
done
fixture_stop
