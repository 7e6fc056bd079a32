# Sourced by scripts that drive a fixture program (tests/e2e/fixture.exe under Wine,
# tests/x11/x11_fixture or tests/wayland/wl_fixture) from bash, so the fixtures' line
# protocol is spoken in one place:
#   fixture_start <command...>     starts the fixture as the coprocess FIX
#   fixture_window <spec> <title>  a window: <spec> is the fixture's own fields between
#                                  "window" and the title ("l t w h 1 overlapped" for
#                                  the Wine fixture, "x y w h nw" for the X11 one,
#                                  "w h" for the Wayland one)
#   fixture_go                     makes the windows; fails unless they stand
#   fixture_dump                   fills ids[i] and rects[i] ("left top right bottom")
#                                  from the fixture's "win" lines
#   fixture_command <line>         sends a command; its answer goes to $answer
#   fixture_stop                   ends the fixture and waits for it
fixture_hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

fixture_start() {
    coproc FIX { "$@"; }
}

fixture_window() {
    echo "window $1 $(fixture_hex "$2")" >&"${FIX[1]}"
}

fixture_go() {
    local ready=""
    echo go >&"${FIX[1]}"
    IFS=$' \t\r' read -r -t 120 ready <&"${FIX[0]}" || true
    [ "$ready" = ready ] || { echo "the fixture's windows did not appear" >&2; return 1; }
}

fixture_dump() {
    ids=() rects=()
    local kind index id l t r b rest
    echo dump >&"${FIX[1]}"
    while IFS=$' \t\r' read -r -t 60 kind index id l t r b rest <&"${FIX[0]}"; do
        [ "$kind" = end ] && break
        if [ "$kind" = win ]; then
            ids[$index]=$id
            rects[$index]="$l $t $r $b"
        fi
    done
}

# Sends a command and reads its one-line answer into $answer.
fixture_command() {
    answer=""
    echo "$1" >&"${FIX[1]}"
    IFS=$' \t\r' read -r -t 60 answer <&"${FIX[0]}" || true
}

fixture_stop() {
    local pid=$FIX_PID
    exec {FIX[1]}>&-
    wait "$pid" 2>/dev/null || true
}
