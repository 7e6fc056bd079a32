#!/usr/bin/env bash
# quindarvel's main job on this machine: builds quindarvel.exe, starts a virtual
# display with a few sample windows, shows what quindarvel-check says a run will do
# with a sample quindarvel.cfg, runs quindarvel under Wine beside it, and prints each
# window's rectangle before and after.
# With --pictures [folder] (default docs) it also writes, to that folder:
#   demo.png       the screen before and after the run, side by side, each window
#                  showing its title with its rectangle written beside it
#   error-box.png  the "Application Error" box of a run on a bad percentage line,
#                  as Wine draws it
# Usage: scripts/demo.sh [--pictures [folder]]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside" ]; then
    pictures=""
    if [ "${1:-}" = "--pictures" ]; then
        mkdir -p "${2:-docs}"
        pictures=$(realpath "${2:-docs}")
        scripts/install-deps.sh x11-apps x11-xserver-utils imagemagick fonts-dejavu-core
    else
        scripts/install-deps.sh
    fi
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j"$(nproc)" >/dev/null
    exec tests/e2e/with_wine.sh build/demo-wineprefix "$0" --inside "$pictures"
fi
pictures=${2:-}
if [ -n "$pictures" ]; then
    # Wine draws the title bars itself, as on Windows, and the desktop is blue.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    xsetroot -solid '#3a6ea5'
fi

titles=("Untitled - Notepad" "Calculator" "Paint")
specs=("100 100 640 480" "900 100 320 480" "100 700 400 300")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/win32/quindarvel.exe build/win32/quindarvel-check.exe "$work/"
printf '%s\r\n' "// enlarge the editor by a quarter" "Untitled - Notepad" "25" \
    "// shrink the calculator a little" "Calculator" "-10" >"$work/quindarvel.cfg"

echo "quindarvel.cfg:"
sed 's/\r$//; s/^/    /' "$work/quindarvel.cfg"
echo

source tests/fixture_client.sh
fixture_start wine build/win32/tests/e2e/fixture.exe
for i in "${!titles[@]}"; do
    fixture_window "${specs[$i]} 1 overlapped" "${titles[$i]}"
done
fixture_go

describe() {
    read -r l t r b <<<"$1"
    printf '(%d,%d)-(%d,%d) %dx%d' "$l" "$t" "$r" "$b" $((r - l)) $((b - t))
}

# The screen as a PNG, each window's rectangle written beside it (below it, or above
# it when there is no room below).
snap() {
    local out=$1 args=() l t r b y
    shift
    for i in "${!titles[@]}"; do
        read -r l t r b <<<"$1"
        shift
        y=$((b + 26))
        [ "$y" -gt 1070 ] && y=$((t - 8))
        args+=(-annotate "+$((l > 0 ? l : 4))+$y" "$(describe "$l $t $r $b")")
    done
    xwd -root -silent | convert xwd:- -font DejaVu-Sans -pointsize 22 -fill black \
        -undercolor '#ffffe0' "${args[@]}" "$out"
}

fixture_dump
before=("${rects[@]}")
if [ -n "$pictures" ]; then
    sleep 1  # the windows paint their titles
    snap "$work/before.png" "${before[@]}"
fi
echo "quindarvel-check says:"
wine "$work/quindarvel-check.exe" | sed 's/\r$//; s/^/    /'
echo
set +e
wine "$work/quindarvel.exe"
status=$?
set -e
fixture_dump
after=("${rects[@]}")

printf '%-20s %-32s %s\n' window before after
for i in "${!titles[@]}"; do
    printf '%-20s %-32s %s\n' "${titles[$i]}" "$(describe "${before[$i]}")" "$(describe "${after[$i]}")"
done
echo "exit status: $status"

if [ -n "$pictures" ]; then
    sleep 1
    snap "$work/after.png" "${after[@]}"
    # Two halves of 960 x 540 under their captions, with a gap: 1936 x 580 in all.
    for half in before after; do
        caption="before the run"
        [ "$half" = after ] && caption="after the run: Notepad 25 %% larger, Calculator 10 %% smaller, Paint untouched"
        convert "$work/$half.png" -resize 960x540! -background white -gravity north -splice 0x40 \
            -font DejaVu-Sans -pointsize 20 -fill black -annotate +0+8 "$caption" "$work/$half-panel.png"
    done
    convert "$work/before-panel.png" -size 16x580 xc:white "$work/after-panel.png" +append \
        "$pictures/demo.png"

    # The error box: a bad percentage line, the box captured as Wine draws it, then
    # dismissed with OK; on a canvas of a fixed size.
    printf '%s\r\n' "Untitled - Notepad" "25%" >"$work/quindarvel.cfg"
    wine "$work/quindarvel.exe" &
    run=$!
    box=""
    for _ in $(seq 100); do
        box=$(xwininfo -name "Application Error" 2>/dev/null | sed -nE 's/.*Window id: (0x[0-9a-f]+).*/\1/p' || true)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "demo.sh: no error box appeared" >&2; exit 1; }
    sleep 1  # drawn
    xwd -id "$box" -silent | convert xwd:- "$work/box.png"
    echo "box 10000" >&"${FIX[1]}"
    read -r -t 40 answer <&"${FIX[0]}" || true
    set +e
    wait "$run"
    box_status=$?
    set -e
    convert -size 720x280 xc:'#3a6ea5' "$work/box.png" -gravity center -composite \
        "$pictures/error-box.png"
    echo "pictures: $pictures/demo.png, $pictures/error-box.png (the box's run ended with status $box_status)"
fi
fixture_stop
