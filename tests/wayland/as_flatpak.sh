#!/usr/bin/env bash
# Runs a command as a Flatpak application looks to whoever it calls on the session bus:
# in a root of its own that holds /.flatpak-info, which is what services check for
# (through /proc/<pid>/root). Everything else of this system is there, shared, so the
# command finds its programs, the buses and /tmp where they are. Needs root; the mounts
# are made in a mount namespace of the command's own and end with it.
# Usage: as_flatpak.sh <command...>
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    # Propagation is made private inside: under a chroot, / is no mount point to change.
    exec unshare --mount --propagation unchanged -- "$(realpath "$0")" --inside "$@"
fi
shift
# Where / is a mount point, nothing mounted here reaches the system; under a chroot
# (tests/wayland/in_root.sh), the namespace it came from is private already.
mount --make-rprivate / 2>/dev/null || true
root=$(mktemp -d)
mount -t tmpfs sandbox "$root"
for entry in /*; do
    name=${entry#/}
    if [ -L "$entry" ]; then
        cp -P "$entry" "$root/$name"
    elif [ -d "$entry" ]; then
        mkdir "$root/$name"
        mount --rbind "$entry" "$root/$name"
    fi
done
printf '[Application]\nname=org.quindarvel.SandboxedCaller\n' >"$root/.flatpak-info"
exec chroot "$root" "$@"
