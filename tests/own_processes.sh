# Sourced first by the test wrappers: runs the wrapper again as the first process of a
# PID namespace of its own, so that every process a suite starts ends with it, the
# ones it never hears of too (a manager's session bus, the accessibility bus that bus
# wakes, each left behind by a manager that is killed). QV_OWN_PROCESSES marks a
# wrapper that already runs in one (tests/wayland/in_root.sh makes one too).
if [ -z "${QV_OWN_PROCESSES:-}" ]; then
    export QV_OWN_PROCESSES=1
    exec unshare --pid --fork --kill-child --mount-proc -- "$(realpath "$0")" "$@"
fi
