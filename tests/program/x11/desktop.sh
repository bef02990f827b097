# Shared by the program's integration test and scripts/demo: helpers for driving `quillmar` on a private
# X session (scripts/x11-session) with a tray host. Only processes started here are ever stopped, by pid.

started=()

# start NAME COMMAND...: runs a client in the background, output to $work/NAME.log; its pid in $last.
start() {
    local name=$1
    shift
    "$@" >"$work/$name.log" 2>&1 &
    last=$!
    started+=("$last")
}

stop_started() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}

# screenshot FILE: the whole screen as a PNG.
screenshot() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
}

# wait_for SECONDS COMMAND...: polls the command until it succeeds.
wait_for() {
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The tray host's visible window; trayer is a thin bar, so its centre is our icon when it is the only one.
tray_window() {
    xdotool search --onlyvisible --class trayer 2>/dev/null | tail -1
}

# tray_icons: how many icons the tray holds (the children of its window).
tray_icons() {
    local window
    window=$(tray_window) || return 1
    [ -n "$window" ] || return 1
    xwininfo -children -id "$window" | sed -n 's/^ *\([0-9]*\) child.*/\1/p'
}

has_tray_icon() {
    [ "$(tray_icons)" -ge 1 ]
}

click_tray() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(tray_window)")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "${1:-1}"
}

# frame_x TITLE: the left edge of the managed window with that title.
# Whether the window titled $1 stands at the left edge of the screen, within the default margin and its
# frame's border; read afresh at every call, so it can be waited for.
at_left_edge() {
    [ "$(frame_x "$1")" -le 20 ]
}

frame_x() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^$1\$" | head -1)")"
    echo "$X"
}
