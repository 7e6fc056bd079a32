#!/usr/bin/env bash
# Runs a command under a headless Wayland compositor of its own, then takes it down.
# Usage: with_wayland.sh <sway|kwin|gnome|wayfire> <command...>
#   sway  runs as an ordinary user (it refuses root: as root, the user "qvwayland" is
#         made for it), on wlroots' headless backend, with a runtime folder of its own;
#         windows titled "qw-..." float, any other is tiled.
#   kwin  runs KDE Plasma's kwin_wayland on a virtual output, with a session bus, a
#         runtime folder and a home of its own. Debian's binary carries a file
#         capability that a container may refuse to honour, so a copy of it runs.
#   gnome runs GNOME Shell headless on a virtual monitor, with the extensions found in
#         the folder QV_GNOME_EXTENSIONS names (the test fixture's, and quindarvel's
#         once built): each "*-gnome43.shell-extension.zip" for Shell 43 and 44, each
#         "*-gnome45.shell-extension.zip" for 45 and later. It gets a session bus, and a
#         stand-in system bus (it will not start without one where systemd's seat
#         folder exists), buses of its own on which nothing but dconf starts, and its
#         overview is closed before the command runs (windows take no focus under it).
#         gnome-on-system-bus and gnome-on-bus are its later stages (gnome_shell.sh).
#   wayfire runs as an ordinary user like sway, on wlroots' headless backend, with a
#         runtime folder of its own and only the plugins its IPC needs. wayfire 0.9 gets
#         the library QV_WAYFIRE_NO_GPU names preloaded (wayfire_no_gpu.c says why).
# None starts Xwayland: KWin would remove other X servers' sockets from /tmp. The
# command finds the compositor in QV_COMPOSITOR, and SWAYSOCK, WAYFIRE_SOCKET or the
# session bus, WAYLAND_DISPLAY and XDG_RUNTIME_DIR as a program of that desktop would;
# DISPLAY is unset.
set -euo pipefail
source "$(dirname "$0")/../own_processes.sh"
compositor=$1
shift
pid=""
fail() {
    echo "with_wayland.sh: $compositor did not start; it said:" >&2
    cat "$work/log" >&2 || true
    exit 1
}
# The second half of "kwin": on the session bus made for it.
if [ "$compositor" = kwin-on-bus ]; then
    compositor=kwin
    work=$1
    shift
    export QV_COMPOSITOR=kwin
    trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi' EXIT
    mkdir -p "$work/bin"
    cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
    echo "with_wayland.sh: $("$work/bin/kwin_wayland" --version 2>/dev/null | head -n1) on $(. /etc/os-release && echo "$PRETTY_NAME")"
    "$work/bin/kwin_wayland" --virtual --width 1600 --height 1000 --no-lockscreen \
        --no-global-shortcuts --no-kactivities --socket qv-wayland >"$work/log" 2>&1 &
    pid=$!
    ready() {
        [ -S "$XDG_RUNTIME_DIR/qv-wayland" ] &&
            gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
                --method org.freedesktop.DBus.NameHasOwner org.kde.KWin 2>/dev/null | grep -q true
    }
    for _ in $(seq 150); do ready && break; sleep 0.1; done
    ready || fail
    export WAYLAND_DISPLAY=qv-wayland
    "$@"
    exit $?
fi
# The second half of "gnome": on the stand-in system bus, the session bus of its own.
if [ "$compositor" = gnome-on-system-bus ]; then
    work=$1
    shift
    export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
    exec dbus-run-session --config-file="$work/session-bus.conf" -- \
        "$(realpath "$0")" gnome-on-bus "$work" "$@"
fi
# The third: GNOME Shell itself, on both buses.
if [ "$compositor" = gnome-on-bus ]; then
    compositor=gnome
    work=$1
    shift
    source "$(dirname "$0")/gnome_shell.sh"
    exit $?
fi
work=$(mktemp -d)
chmod 755 "$work"
# Starts a wlroots compositor (sway, wayfire) on the headless backend with the runtime
# folder $runtime, in the background ($pid), its output in $work/log; as the user
# qvwayland when run as root, which both refuse. Usage: start_wlroots <config> <command...>
start_wlroots() {
    local config=$1 as=()
    shift
    if [ "$(id -u)" -eq 0 ]; then
        id qvwayland >/dev/null 2>&1 || useradd --system --no-create-home qvwayland
        chown qvwayland "$runtime" "$config"
        as=(runuser -u qvwayland --)
    fi
    "${as[@]}" env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        "$@" >"$work/log" 2>&1 &
    pid=$!
}
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" >/dev/null 2>&1 || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK WAYFIRE_SOCKET
export QV_COMPOSITOR=$compositor
# Which generation of the desktop the suite runs against, in its log.
system=$(. /etc/os-release && echo "$PRETTY_NAME")
[ "$compositor" = sway ] && echo "with_wayland.sh: $(sway --version 2>&1 | head -n1) on $system"
[ "$compositor" = wayfire ] && echo "with_wayland.sh: wayfire $(wayfire --version 2>&1 | head -n1) on $system"
# GTK test windows need no accessibility bus.
export NO_AT_BRIDGE=1

case $compositor in
    sway)
        runtime=$work/runtime
        mkdir -m 700 "$runtime"
        cat >"$work/config" <<'CONFIG'
output HEADLESS-1 mode 1600x1000 position 0 0
xwayland disable
default_border normal
default_floating_border normal
focus_on_window_activation none
for_window [title="^qw-"] floating enable
CONFIG
        start_wlroots "$work/config" sway -c "$work/config"
        for _ in $(seq 100); do
            sock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
            if [ -n "$sock" ] && SWAYSOCK=$sock swaymsg -t get_version >/dev/null 2>&1; then break; fi
            sock=""
            sleep 0.1
        done
        [ -n "$sock" ] || fail
        export SWAYSOCK=$sock XDG_RUNTIME_DIR=$runtime
        export WAYLAND_DISPLAY=$(basename "$(ls "$runtime"/wayland-* | grep -v lock | head -n1)")
        # A session bus that isn't there, as sway needs none: the runs that fail on
        # purpose notify nobody's desktop.
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus"
        "$@"
        ;;
    wayfire)
        runtime=$work/runtime
        mkdir -m 700 "$runtime"
        # ipc and ipc-rules are what a program reads and places windows through, the
        # fixture and quindarvel alike; maximizing and full screen, which the fixture
        # has GTK ask for, are wayfire's core's. Without "place" every window opens at
        # 100,100, and the fixture places each anyway.
        cat >"$work/wayfire.ini" <<'CONFIG'
[core]
plugins = ipc ipc-rules
xwayland = false

[output:HEADLESS-1]
mode = 1600x1000
position = 0,0
CONFIG
        gpu=()
        case $(wayfire --version 2>&1) in
            0.9.*)
                if [ ! -f "${QV_WAYFIRE_NO_GPU:-}" ]; then
                    echo "with_wayland.sh: wayfire 0.9 needs QV_WAYFIRE_NO_GPU to name the" \
                        "built wayfire_no_gpu library" >&2
                    exit 2
                fi
                # A copy that the compositor's user surely can read.
                cp "$QV_WAYFIRE_NO_GPU" "$work/wayfire_no_gpu.so"
                chmod 644 "$work/wayfire_no_gpu.so"
                gpu=(WLR_RENDERER_ALLOW_SOFTWARE=1 LD_PRELOAD="$work/wayfire_no_gpu.so")
                ;;
        esac
        start_wlroots "$work/wayfire.ini" env "${gpu[@]}" wayfire -c "$work/wayfire.ini"
        # The IPC socket is named after the Wayland display: 0.10 makes it in the
        # runtime folder, 0.9 in /tmp.
        sock=""
        for _ in $(seq 100); do
            display=""
            for s in "$runtime"/wayland-[0-9]*; do
                if [ -S "$s" ]; then display=$(basename "$s"); fi
            done
            for s in "$runtime/wayfire-$display-.socket" "/tmp/wayfire-$display.socket"; do
                if [ -n "$display" ] && [ -S "$s" ]; then sock=$s; fi
            done
            [ -n "$sock" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$sock" ] || fail
        export WAYFIRE_SOCKET=$sock XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$display
        # No session bus, as under sway.
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus"
        "$@"
        ;;
    kwin)
        runtime=$work/runtime
        mkdir -m 700 "$runtime" "$work/home"
        # A session bus of its own, which ends with the command.
        set +e
        HOME=$work/home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/home/.config \
            dbus-run-session -- "$(realpath "$0")" kwin-on-bus "$work" "$@"
        status=$?
        set -e
        exit $status
        ;;
    gnome)
        runtime=$work/runtime
        mkdir -m 700 "$runtime" "$work/home" "$work/services"
        # Session-type buses that start nothing but dconf, which gsettings and the shell
        # keep their settings in: none of the desktop's other helpers.
        for bus in system session; do
            services="<servicedir>$work/services</servicedir>"
            [ $bus = session ] || services=""
            cat >"$work/$bus-bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$runtime/$bus-bus</listen>
  $services
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
        done
        cp /usr/share/dbus-1/services/ca.desrt.dconf.service "$work/services/"
        set +e
        HOME=$work/home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/home/.config \
            XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache \
            LANG=C.UTF-8 XDG_SESSION_TYPE=wayland \
            dbus-run-session --config-file="$work/system-bus.conf" -- \
            "$(realpath "$0")" gnome-on-system-bus "$work" "$@"
        status=$?
        set -e
        exit $status
        ;;
    *) echo "with_wayland.sh: unknown compositor $compositor" >&2; exit 2 ;;
esac
