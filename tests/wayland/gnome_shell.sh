# The last stage of `with_wayland.sh gnome`, sourced by it on the buses made for it
# (HOME, XDG_RUNTIME_DIR and the buses are set): installs and enables the extensions
# for this shell's generation, starts GNOME Shell headless, waits until it and the test
# fixture's extension answer, closes the overview, and runs the command ("$@"), failing
# where the shell logged anything of quindarvel's extension. The shell ends with the
# command; its buses, and dconf on them, end with the stages before.
export QV_COMPOSITOR=gnome
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi' EXIT

version=$(gnome-shell --version)
major=${version#GNOME Shell }
major=${major%%.*}
# Shell 45 made extensions ES modules and loads no other kind; 43 and 44 load no ES module.
form=gnome45
[ "$major" -ge 45 ] || form=gnome43
echo "with_wayland.sh: $version on $(. /etc/os-release && echo "$PRETTY_NAME")"

# Each zip unpacked where the shell looks for a user's extensions, in a folder named
# by the uuid in its metadata.json, as the shell's own installer would (it needs unzip,
# which the newer roots lack).
extensions=$HOME/.local/share/gnome-shell/extensions
uuids=()
for zip in "${QV_GNOME_EXTENSIONS:?names no folder of GNOME Shell extensions}"/*-$form.shell-extension.zip; do
    [ -e "$zip" ] || continue
    uuid=$(/usr/bin/python3 - "$zip" "$extensions" <<'PY'
import json, os, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    uuid = json.loads(z.read("metadata.json"))["uuid"]
    if not re.fullmatch(r"[-a-zA-Z0-9@._]+", uuid):
        sys.exit(f"{sys.argv[1]}: {uuid!r} is no extension uuid")
    z.extractall(os.path.join(sys.argv[2], uuid))
print(uuid)
PY
    ) || { echo "with_wayland.sh: could not install $zip" >&2; exit 1; }
    uuids+=("$uuid")
done
if [[ " ${uuids[*]} " != *" qv-fixture@quindarvel "* ]]; then
    echo "with_wayland.sh: no qv-fixture-$form.shell-extension.zip in $QV_GNOME_EXTENSIONS" >&2
    exit 1
fi
enabled=$(printf "'%s', " "${uuids[@]}")
gsettings set org.gnome.shell enabled-extensions "[${enabled%, }]"
gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
gsettings set org.gnome.desktop.interface enable-animations false

started=$(date +%s%N)
gnome-shell --headless --wayland --no-x11 --virtual-monitor 1600x1000 \
    --wayland-display qv-wayland >"$work/log" 2>&1 &
pid=$!

shell() {
    gdbus call --session --dest org.gnome.Shell --timeout 5 "$@" 2>/dev/null
}
overview() {
    shell --object-path /org/gnome/Shell --method org.freedesktop.DBus.Properties.Get \
        org.gnome.Shell OverviewActive
}
# Waits up to 30 s (a loaded machine starts the shell slowly) for a condition, failing
# with the shell's log when the shell ends before.
await() {
    for _ in $(seq 300); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    "$@" || fail
}
fixture_answers() {
    [ -S "$XDG_RUNTIME_DIR/qv-wayland" ] &&
        shell --object-path /org/quindarvel/Fixture --method org.quindarvel.Fixture.Dump >/dev/null
}
await fixture_answers
# The shell opens its overview once the extensions are enabled, a moment later.
for _ in $(seq 50); do overview | grep -q true && break; sleep 0.1; done
shell --object-path /org/gnome/Shell --method org.freedesktop.DBus.Properties.Set \
    org.gnome.Shell OverviewActive '<false>' >/dev/null
overview_closed() { overview | grep -q false; }
await overview_closed
echo "with_wayland.sh: GNOME Shell answered after $((($(date +%s%N) - started) / 1000000)) ms"

# An extension the shell could not load says why in the suite's log.
for uuid in "${uuids[@]}"; do
    info=$(shell --object-path /org/gnome/Shell --method \
        org.gnome.Shell.Extensions.GetExtensionInfo "$uuid" || true)
    if [[ $info != *"'state': <1.0>"* ]]; then
        echo "with_wayland.sh: the extension $uuid is not enabled: $info" >&2
    fi
done

export WAYLAND_DISPLAY=qv-wayland
set +e
"$@"
status=$?
set -e
# quindarvel's extension leaves nothing in the Shell's log, on any version: a warning
# there (a call its Shell no longer has, say) fails the suite.
if grep -F 'quindarvel@quindarvel/' "$work/log" >&2; then
    echo "with_wayland.sh: GNOME Shell logged the lines above of quindarvel's extension" >&2
    status=1
fi
exit $status
