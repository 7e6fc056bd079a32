#!/usr/bin/env bash
# quindarvel's main job on this machine: builds quindarvel.exe, starts a virtual
# display with a few sample windows, runs quindarvel under Wine beside a sample
# quindarvel.cfg, and prints each window's rectangle before and after.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j"$(nproc)" >/dev/null
    exec tests/e2e/with_wine.sh build/demo-wineprefix "$0" --inside
fi

titles=("Untitled - Notepad" "Calculator" "Paint")
specs=("100 100 640 480" "900 100 320 480" "100 700 400 300")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/win32/quindarvel.exe "$work/"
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

fixture_dump
before=("${rects[@]}")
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
fixture_stop
