#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with a window manager or with
# none, then takes it down. Usage: with_x.sh <none|openbox|twm|jwm|fluxbox|icewm|pekwm|evilwm|i3|metacity|compiz> <command...>
# The command finds the window manager's name in QV_WM, and its process in QV_WM_PID.
set -euo pipefail
source "$(dirname "$0")/../own_processes.sh"
wm=$1
shift
source "$(dirname "$0")/../xvfb.sh"
wm_pid=""
home=""
failed_xvfb=()
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" >/dev/null 2>&1 || true; fi
    stop_xvfb
    for pid in "${failed_xvfb[@]}"; do kill "$pid" >/dev/null 2>&1 || true; done
    if [ -n "$home" ]; then rm -rf "$home"; fi
}
trap cleanup EXIT
# A home of its own, so that no settings of the machine's user reach the manager.
home=$(mktemp -d)
ready() {
    case $wm in
        twm) [ "$(xwininfo -root -children 2>/dev/null | grep -c '^ *0x')" -gt 0 ] ;;
        # compiz starts its decorator itself; frames have their size once it runs.
        compiz) xprop -root _COMPIZ_SUPPORTING_DM_CHECK 2>/dev/null | grep -q 'window id' ;;
        *) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ;;
    esac
}
# twm asks the user to place a window whose position it doesn't take from the hints,
# holding the whole server meanwhile; a test has no user, so it places them itself.
{ echo RandomPlacement; cat /etc/X11/twm/system.twmrc 2>/dev/null; } >"$home/.twmrc"
# i3 with a configuration of its own, so that it starts no first-run wizard and no bar.
printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$home/i3.config"
start_wm() {
    case $wm in
        openbox) HOME=$home openbox --sm-disable >"$home/wm.log" 2>&1 & wm_pid=$! ;;
        twm | jwm | fluxbox | icewm | pekwm | evilwm) HOME=$home "$wm" >"$home/wm.log" 2>&1 & wm_pid=$! ;;
        i3) HOME=$home i3 -c "$home/i3.config" >"$home/wm.log" 2>&1 & wm_pid=$! ;;
        # metacity wants a session bus of its own.
        metacity) HOME=$home dbus-run-session metacity >"$home/wm.log" 2>&1 & wm_pid=$! ;;
        # compiz leaves clients unparented and draws their frames itself, announcing them
        # only in _NET_FRAME_EXTENTS; its decorator wants a session bus.
        compiz)
            HOME=$home dbus-run-session compiz --replace decoration place move resize \
                >"$home/wm.log" 2>&1 &
            wm_pid=$!
            ;;
    esac
}
case $wm in
    none | openbox | twm | jwm | fluxbox | icewm | pekwm | evilwm | i3 | metacity | compiz) ;;
    *) echo "with_x.sh: unknown window manager $wm" >&2; exit 2 ;;
esac
# A manager that gave up before it was ready (it says why in its log; now and then
# one found a display out of reach that had just answered) is started once more, on a
# fresh display of another number.
for attempt in 1 2 3; do
    start_xvfb 1600x1000x24
    [ "$wm" = none ] && break
    start_wm
    for _ in $(seq 300); do
        ready && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    ready && break
    echo "with_x.sh: $wm did not start on $DISPLAY (attempt $attempt); it said:" >&2
    cat "$home/wm.log" >&2
    kill "$wm_pid" >/dev/null 2>&1 || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    # Left running till the end, so that the next display is another one.
    failed_xvfb+=("$xvfb_pid")
    rm -f "$xvfb_displayfile"
done
if [ "$wm" != none ]; then
    package=$wm
    case $wm in compiz) package=compiz-core ;; i3) package=i3-wm ;; esac
    echo "with_x.sh: $wm $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)" \
        "on $(. /etc/os-release && echo "$PRETTY_NAME")"
    ready || exit 1
    # Let it finish setting up (panels, menus) before windows come.
    sleep 0.5
fi
export QV_WM="$wm"
# The manager's process, which tests may stop and continue (with its children: metacity
# and compiz run under a bus of their own).
export QV_WM_PID="$wm_pid"
# A session bus that isn't there: the runs that fail on purpose notify nobody's desktop,
# and no notification service of the machine's user holds them.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus"
"$@"
