#!/usr/bin/env bash
# What the program does when the server closes one of its own X connections (as `xkill` does): started
# on a private session (run it through scripts/x11-session) beside an xlogo window, the connection is
# killed through a window it owns, then the left-half shortcut is pressed. Prints whether the shortcut was
# answered and whether the program still runs, or its exit status.
#
#   scripts/x11-session bench/x11-lost-connection.sh PROGRAM
set -euo pipefail

program=$1
if [ -z "${QUILLMAR_X11_SESSION:-}" ] || [ "${QUILLMAR_X11_SESSION}" != "${DISPLAY:-}" ]; then
    echo "run this through scripts/x11-session" >&2
    exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-lost.XXXXXX")
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

xlogo -geometry 300x200+700+300 &
pids+=($!)
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
sleep 3

# The event connection owns the window the program stamps its timestamps on.
target=""
for w in $(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*'); do
    if xprop -id "$w" _QUILLMAR_TIMESTAMP 2>/dev/null | grep -q '^_QUILLMAR_TIMESTAMP(INTEGER)'; then
        target=$w
    fi
done
if [ -z "$target" ]; then
    echo "no window of the event connection found" >&2
    exit 1
fi
xlogo_id=$(xdotool search --class xlogo | head -1)
before=$(xdotool getwindowgeometry "$xlogo_id" | tr '\n' ' ')
# QUILLMAR_NO_KILL=1 is the control: the same shortcut with the connection left alone.
[ -n "${QUILLMAR_NO_KILL:-}" ] || xkill -id "$target" >/dev/null
sleep 0.5
xdotool windowactivate --sync "$xlogo_id" 2>/dev/null || true
xdotool key ctrl+alt+Left
sleep 1
after=$(xdotool getwindowgeometry "$xlogo_id" | tr '\n' ' ')
answered=no
[ "$before" != "$after" ] && answered=yes
alive=no
status=running
if kill -0 "$program_pid" 2>/dev/null; then
    alive=yes
else
    set +e
    wait "$program_pid"
    status=$?
    set -e
fi
echo "shortcut_answered=$answered still_running=$alive exit_status=$status"
grep -i "x server\|connection" "$work/program.log" | head -3
