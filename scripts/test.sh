#!/usr/bin/env bash
# Every test of quindarvel: formatting, the unit tests (plain and under ASan/UBSan),
# the Windows executables' make-up, the end-to-end tests of both executables against
# real windows under Wine, a fixed-length fuzzing run on the checked-in corpus, and
# the Linux build's tests under Xvfb with no window manager and ten window managers,
# under the headless Wayland desktops sway, KWin and GNOME Shell, each of Debian 12, of
# Debian 13 and of Debian's newest (sid), the last two in roots of their own, and
# wayfire of the last two, and against stand-ins for sway's and wayfire's sockets, KWin's
# session bus and the notification service that misbehave, the demo's pictures (made,
# and checked as PNGs of their sizes), and the release built twice to show that it is
# reproducible. Stages that share no display and no root run side by side.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says when it starts, so that a slow one shows, and the end lists how long
# each took.
times=()
stage_name=""
stage_start=0
# "== what (at M min S s)": when something starts, in a stage or a lane.
mark() { echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }
stage() {
    [ -z "$stage_name" ] || times+=("$(printf '%-44s %3d min %2d s' "$stage_name" \
        $(((SECONDS - stage_start) / 60)) $(((SECONDS - stage_start) % 60)))")
    stage_name=$*
    stage_start=$SECONDS
    mark "$*"
}

stage "the packages the builds and tests need"
QV_ROOT_LATER=1 scripts/install-deps.sh
# The roots of Debian 13's and Debian's newest desktops, fetched side by side while the
# builds run (minutes each on a fresh machine, nothing once built), niced as the lane
# below is, so that the builds are slowed the least; the desktops' tests wait for them.
mkdir -p build
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
(
    $sudo nice -n 19 scripts/newer-desktops.sh trixie >build/newer-desktops-trixie.log 2>&1 &
    $sudo nice -n 19 scripts/newer-desktops.sh sid >build/newer-desktops-sid.log 2>&1 &
    status=0
    for _ in 1 2; do wait -n || status=1; done
    cat build/newer-desktops-trixie.log build/newer-desktops-sid.log >build/newer-desktops.log
    exit $status
) &
root_builder=$!
trap 'kill "$root_builder" 2>/dev/null || true' EXIT

stage formatting
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

jobs=$(nproc)
build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$jobs"
}
# A lane: work that runs beside a stage's tests, niced, so that the tests (which time
# how soon programs answer, but compute little) are kept waiting by it as little as
# can be. Its output goes to a log, shown once it is done; it failing fails the run.
lane_pid=""
lane_log=""
lane() {
    lane_log=build/$1.log
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        "$2"
    ) >"$lane_log" 2>&1 &
    lane_pid=$!
}
lane_done() {
    local status=0
    wait "$lane_pid" || status=$?
    cat "$lane_log"
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $lane_log ends with status $status" >&2
        exit 1
    fi
}

for preset in linux win32 win64 native sanitize fuzz; do
    stage "build $preset"
    build "$preset"
done

stage "unit tests under the sanitizers, fuzzing"
ctest --preset sanitize -j"$jobs"
ctest --preset fuzz
if ! wait "$root_builder"; then
    cat build/newer-desktops.log >&2
    exit 1
fi
cat build/newer-desktops.log
# The X11 tests on their own, once the roots are in: work beside them, even niced (a
# build, a root being fetched), now and then made pekwm miss a window's placement.
stage "X11 tests"
ctest --preset linux -j"$jobs" -L x11

# The Windows executables under Wine (on X displays of their own, after the X11 tests:
# with several X servers starting and stopping at once, a display that had just
# answered was now and then out of reach) beside the Linux build's sway, KWin and
# wayfire (in roots and runtime folders of their own, no X) and its stand-ins: they
# share nothing, and both wait on programs more than they compute.
stage "native tests (Wine) beside the Wayland tests"
ctest --preset native -j"$jobs" >build/native-tests.log 2>&1 &
native_tests=$!
wayland_status=0
ctest --preset linux -j"$jobs" -L "wayland|peers" -E "^wayland_gnome_" || wayland_status=$?
native_status=0
wait "$native_tests" || native_status=$?
cat build/native-tests.log
[ "$wayland_status" -eq 0 ] && [ "$native_status" -eq 0 ] || exit 1
# GNOME Shell's tests time how soon the Shell answers a caller: beside them only the
# niced lane of the demo's pictures (made, and checked as PNGs of their sizes) and the
# release, built twice from clean clones to show that it is reproducible.
pictures_and_release() {
    mark "the demo's pictures"
    local pictures
    pictures=$(mktemp -d)
    scripts/demo.sh --pictures "$pictures" >/dev/null
    tests/check_pictures.sh "$pictures"
    rm -rf "$pictures"
    mark "release, built twice from clean clones"
    tests/release_reproducible.sh
}
stage "GNOME Shell's tests beside the pictures and the release"
lane pictures-and-release pictures_and_release
gnome_status=0
ctest --preset linux -j"$jobs" -R "^wayland_gnome_" || gnome_status=$?
lane_done
[ "$gnome_status" -eq 0 ] || exit 1
stage done
echo "== the stages' times"
printf '%s\n' "${times[@]}"
