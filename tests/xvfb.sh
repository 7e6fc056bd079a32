# Sourced by the test wrappers: start_xvfb <geometry> starts a virtual X display of
# the caller's own and exports DISPLAY once a client can connect to it; stop_xvfb
# takes it down again. A display that doesn't answer (seen now and then with many
# servers starting at once) is taken down and started afresh, up to three times.
start_xvfb() {
    local attempt
    for attempt in 1 2 3; do
        xvfb_displayfile=$(mktemp)
        Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$xvfb_displayfile" \
            >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -s "$xvfb_displayfile" ] && break
            sleep 0.1
        done
        if [ -s "$xvfb_displayfile" ]; then
            export DISPLAY=":$(head -n1 "$xvfb_displayfile")"
            for _ in $(seq 50); do
                xprop -root >/dev/null 2>&1 && return 0
                sleep 0.1
            done
        fi
        echo "Xvfb did not answer (attempt $attempt)" >&2
        stop_xvfb
    done
    return 1
}

stop_xvfb() {
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -f "$xvfb_displayfile"
}
