#!/usr/bin/env bash
# The program without a tray host, and while the window manager is replaced under it: run through
# scripts/x11-session by ctest, under each window manager the session offers.
#
#   manager-session.sh QUILLMAR ARTEFACT_FOLDER
#
# Screenshots are left in ARTEFACT_FOLDER; the logs too when a check fails.
set -uo pipefail
quillmar=$1
artefacts=$2
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
need_tools xdotool xterm xwininfo xprop
open_session manager "$artefacts"

title="Quillmar Manager Terminal"
start xterm xterm -geometry 80x24+500+300 -T "$title"
wait_for 10 xdotool search --name "^$title\$"
terminal=$(xdotool search --name "^$title\$" | head -1)

in_right_half() {
    [ "$(frame_x "$1")" -ge 900 ]
}
# snap_to KEY CHECK: the shortcut, until the check holds; pressed once more if it does not within 3 s,
# since a shortcut that comes while the program still settles a placement or the closing settings window
# is refused (slow on a loaded machine).
snap_to() {
    xdotool key "$1"
    wait_for 3 "$2" "$title" && return 0
    xdotool key "$1"
    wait_for 5 "$2" "$title"
}
# snaps: the terminal to the Right Half, then to the Left Half, by the default shortcuts; each placement
# is given its settle waits.
snaps() {
    xdotool windowactivate --sync "$terminal" || return 1
    # The program hears of the activation in its own time.
    sleep 0.5
    snap_to ctrl+alt+Right in_right_half || return 1
    sleep 0.6
    snap_to ctrl+alt+Left at_left_edge || return 1
    sleep 0.6
}

# No tray host: the settings window opens at start, once, and every shortcut works all the same.
start quillmar "$quillmar"
quillmar_pid=$last
check "without a tray host the settings window opens at start" wait_for 10 settings_window
wait_idle
# xdotool dies on a window that vanishes mid-search: a failed search is asked again.
settings_windows() {
    local found
    for _ in 1 2 3; do
        if found=$(xdotool search --onlyvisible --name '^Quillmar Settings$' 2>/dev/null); then
            echo "$found" | grep -c .
            return
        fi
        sleep 0.1
    done
    echo 0
}
check "once" test "$(settings_windows)" = 1
screenshot "$artefacts/no-tray.png"
xdotool windowactivate --sync "$terminal"
check "activating the terminal closes it" wait_for 10 eval '! settings_window'
check "the Right and Left Half shortcuts snap the terminal" snaps

# The manager replaced by a new one of its kind (fluxbox, which cannot replace another, is killed
# first): the program goes on over the new one.
manager_check() {
    xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p'
}
# The first manager has ended (a zombie until the session reaps it), a new one names its check window
# (its id may be the old one's: the server hands the same ids to the next client), and lists the terminal.
replaced() {
    if [ -e "/proc/$QUILLMAR_X11_WM_PID" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$QUILLMAR_X11_WM_PID/stat"; then
        return 1
    fi
    [ -n "$(manager_check)" ] && xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$terminal")"
}
[ "${QUILLMAR_X11_WM:-openbox}" != fluxbox ] || kill -KILL "$QUILLMAR_X11_WM_PID"
eval "start manager $QUILLMAR_X11_WM_COMMAND"
manager_pid=$last
check "the window manager is replaced and manages the terminal" wait_for 10 replaced
sleep 1 # the new manager's first round of changes
check "the shortcuts snap the terminal under the new manager" snaps
check "and the program still runs" kill -0 "$quillmar_pid"
screenshot "$artefacts/replaced.png"
# fluxbox may hang in its handler of SIGTERM, which the stop at exit sends: the new manager is killed.
kill -KILL "$manager_pid" 2>/dev/null

echo "$passed passed, $failed failed"
((failed == 0))
