#!/usr/bin/env bash
# Runs a command inside another system's root folder (Debian 13's or Debian sid's, as
# scripts/newer-desktops.sh builds them), so that it starts that system's desktops, with
# this machine's folders that it names shared at the same paths and a /tmp of its own.
# Usage: in_root.sh <root> <shared folder>... -- <command...>
# The mounts are made in a mount namespace of the command's own and the command runs in
# a PID namespace of its own: when it ends, or this script is killed, its mounts and
# every process it started end with it. Nothing is mounted on this machine itself.
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    root=${1:?usage: in_root.sh <root> <shared folder>... -- <command...>}
    if [ ! -f "$root/.quindarvel-stamp" ]; then
        echo "in_root.sh: there is no built root in $root (scripts/newer-desktops.sh builds it)" >&2
        exit 1
    fi
    exec unshare --mount --propagation private --pid --fork --kill-child -- \
        "$(realpath "$0")" --inside "$@"
fi
shift
root=$1
shift
shared=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    shared+=("$(realpath "$1")")
    shift
done
[ $# -gt 1 ] || { echo "in_root.sh: no command after --" >&2; exit 2; }
shift

mount -t proc proc "$root/proc"
for d in sys dev dev/pts dev/shm; do mount --bind "/$d" "$root/$d"; done
mount -t tmpfs -o mode=1777 tmp "$root/tmp"
for d in "${shared[@]}"; do
    mkdir -p "$root$d"
    mount --bind "$d" "$root$d"
done
# This script is the namespace's first process: it stays, so that the command is an
# ordinary one that signals reach, and the namespace ends when the command does.
set +e
chroot "$root" /usr/bin/env QV_OWN_PROCESSES=1 "$@"
status=$?
exit $status
