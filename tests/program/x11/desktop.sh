# Shared by the program's integration tests and scripts/demo: helpers for driving `quillmar` on a private
# X session (scripts/x11-session) with a tray host. Only processes started here are ever stopped, by pid.

started=()

# A call to a name that is neither a function nor a command stops the script as failed: otherwise it
# answers 127 like any failing check, and a check built on a misspelt helper never runs. Bash calls this
# handler in a subshell (as it does for a command substitution), so it stops the script by a signal.
command_not_found_handle() {
    echo "stopped: '$1' is neither a function nor a command (${BASH_SOURCE[1]:-?}:${BASH_LINENO[0]})" >&2
    kill -s TERM $$
    exit 127
}
trap 'failed=$((${failed:-0} + 1)); exit 2' TERM

# need_tools TOOL...: skips the test (exit 77) when one of the tools is missing.
need_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is missing (scripts/install-deps installs it)"
            exit 77
        fi
    done
}

# open_session NAME ARTEFACT_FOLDER: refuses to run outside scripts/x11-session, so a test never moves
# the windows of a desktop someone works on; gives the program a private home in $work, removed at exit,
# whose logs are kept in the artefact folder when a check failed.
open_session() {
    if [ -z "${QUILLMAR_X11_SESSION:-}" ] || [ "${QUILLMAR_X11_SESSION}" != "${DISPLAY:-}" ]; then
        echo "run this through scripts/x11-session" >&2
        exit 2
    fi
    artefacts=$2
    mkdir -p "$artefacts"
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-$1.XXXXXX")
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    trap 'stop_started; [ "$failed" = 0 ] || cp "$work"/*.log "$artefacts"/ 2>/dev/null; rm -rf "$work"' EXIT
}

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

# screenshot FILE: the whole screen as a PNG, as the server holds it, through the tool the tests name in
# QUILLMAR_ROOT_IMAGE (xwd's picture misses the shapes of shaped windows and the inside of windows of
# another depth); with xwd where that tool is not built.
screenshot() {
    if [ -n "${QUILLMAR_ROOT_IMAGE:-}" ]; then
        "$QUILLMAR_ROOT_IMAGE" | pnmtopng >"$1"
    else
        xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
    fi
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

# wait_idle [SECONDS]: waits until the running program answers that it is idle: launched, no placement
# running and no refresh scheduled, after reading what the server sent it before the question (a question
# it takes inside the private test sessions only, on its instance socket). Without python3, a second.
wait_idle() {
    local limit=${1:-10}
    if ! command -v python3 >/dev/null; then
        sleep 1
        return 0
    fi
    wait_for "$limit" ask_idle "$limit"
}

ask_idle() {
    python3 - "$XDG_RUNTIME_DIR/quillmar-${DISPLAY//\//_}.socket" "$1" <<'PYTHON'
import socket, sys
peer = socket.socket(socket.AF_UNIX)
peer.settimeout(float(sys.argv[2]))
peer.connect(sys.argv[1])
peer.sendall(b"idle\n")
sys.exit(0 if peer.recv(3) == b"ok\n" else 1)
PYTHON
}

# active_window: the window the manager names active, as xprop prints it (xfwm4 adds a second value).
active_window() {
    xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p'
}

# window_named TITLE: the first window with exactly that title; fails when there is none. xdotool dies on a
# window that vanishes mid-search (another client's short-lived window), printing nothing: a search that
# dies is asked again.
window_named() {
    local found
    for _ in 1 2 3 4 5; do
        if found=$(xdotool search --name "^$1\$" 2>/dev/null) && [ -n "$found" ]; then
            echo "${found%%$'\n'*}"
            return 0
        fi
    done
    return 1
}

# The tray host's visible window; trayer is a thin bar, so its centre is our icon when it is the only one.
tray_window() {
    xdotool search --onlyvisible --class trayer 2>/dev/null | tail -1
}

# tray_icons_of CLASS: a line for each window of that class embedded in the tray. Trayer holds each
# icon in a child window of its own and keeps one empty child besides, so its children are no count.
tray_icons_of() {
    local window
    window=$(tray_window) || return 1
    [ -n "$window" ] || return 1
    xwininfo -tree -id "$window" | grep "(\"$1\" "
}

has_tray_icon() {
    [ -n "$(tray_icons_of quillmar)" ]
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
    eval "$(xdotool getwindowgeometry --shell "$(window_named "$1")")"
    echo "$X"
}

# menu_window: the program's open pop-up menu, if one is shown: a top-level window of the program that
# bypasses the window manager (its tray icon's window does too, but sits inside the tray).
menu_window() {
    local window
    for window in $(xdotool search --onlyvisible --class quillmar 2>/dev/null); do
        if xwininfo -children -id "$window" 2>/dev/null | grep -q 'Parent window id: .*(the root window)' &&
            xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

# choose_from_tray_menu KEY...: opens the tray menu with a click and types the keys into it; the keys end
# with a choice, which closes the menu.
choose_from_tray_menu() {
    local attempt
    for attempt in 1 2 3; do
        click_tray 1
        wait_for 5 menu_window || return 1
        # The menu takes the keyboard once it is mapped, by a request of its own: keys typed before then
        # go to the focused window.
        sleep 0.3
        xdotool key "$@"
        wait_for 2 eval '! menu_window' && return 0
        # Still open: the keys never reached it (its keyboard grab came late, seen under fluxbox on a
        # loaded machine). Closed by a click on the empty desktop, and tried again.
        echo "  the menu missed the keys (attempt $attempt)" >&2
        xdotool mousemove 5 1075 click 1
        wait_for 2 eval '! menu_window'
    done
    return 1
}

# settings_window: the settings window while it is shown.
settings_window() {
    xdotool search --onlyvisible --name "^Quillmar Settings\$" 2>/dev/null | head -1 | grep .
}

# milliseconds_until LIMIT COMMAND...: polls without pause; prints the milliseconds until the command
# succeeded, or fails after LIMIT seconds.
milliseconds_until() {
    local limit=$1 start now
    shift
    start=$(date +%s%N)
    while ! "$@"; do
        now=$(date +%s%N)
        (((now - start) / 1000000 < limit * 1000)) || return 1
    done
    now=$(date +%s%N)
    echo $(((now - start) / 1000000))
}

# check NAME COMMAND...: runs one check and counts it in $passed or $failed; the screen of a failed one
# is kept among the artefacts.
passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name (at ${SECONDS}s)"
        [ -z "${artefacts:-}" ] || screenshot "$artefacts/failed-$failed.png"
    fi
}
