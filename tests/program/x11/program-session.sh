#!/usr/bin/env bash
# The program on a real X session with a real tray host: run through scripts/x11-session by ctest.
#
#   program-session.sh QUILLMAR ARTEFACT_FOLDER GRAB_KEY
#
# Screenshots are left in ARTEFACT_FOLDER; the logs too when a check fails.
set -uo pipefail
quillmar=$1
artefacts=$2
grab_key=$3
left=0xff51 ctrl_alt=0x0c p=0x70
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
open_session program "$artefacts"

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 5 tray_window
start xterm xterm -geometry 80x24+300+300 -T "Quillmar Test Terminal"
wait_for 5 xdotool search --name "^Quillmar Test Terminal\$"

start quillmar "$quillmar"
quillmar_pid=$last
check "the tray icon is shown" wait_for 10 has_tray_icon
screenshot "$artefacts/tray.png"

click_tray 1
check "a click opens the menu" wait_for 5 menu_window
screenshot "$artefacts/menu.png"
xdotool key Escape

# The focused terminal snaps by the menu and by its shortcut.
xdotool windowactivate --sync "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)"
sleep 0.5 # the program hears of the activation in its own time (slow on a loaded machine)
choose_from_tray_menu Down Down Right Return # "Snap Current Window" ▸ "Left Half"
check "the menu snaps the terminal to the left half" wait_for 5 at_left_edge "Quillmar Test Terminal"
screenshot "$artefacts/snapped.png"
xdotool windowmove "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)" 500 300
xdotool windowactivate --sync "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)"
xdotool key ctrl+alt+Left
check "the Left Half shortcut snaps it" wait_for 5 at_left_edge "Quillmar Test Terminal"

# Figure: from the shortcut to the frame at its half, five times each way (polled as fast as xdotool
# answers, a few milliseconds). A placement ends with its settle waits, and a shortcut meanwhile is
# refused: each snap waits until the program is idle again.
in_right_half() { [ "$(frame_x "$1")" -ge 900 ]; }
latencies=()
wait_idle
for _ in 1 2 3 4 5; do
    xdotool key ctrl+alt+Right
    took=$(milliseconds_until 5 in_right_half "Quillmar Test Terminal") && latencies+=("$took")
    wait_idle
    xdotool key ctrl+alt+Left
    took=$(milliseconds_until 5 at_left_edge "Quillmar Test Terminal") && latencies+=("$took")
    wait_idle
done
check "ten snaps by shortcut each reach their half" test "${#latencies[@]}" = 10
read -r -a latencies <<<"$(printf '%s\n' "${latencies[@]}" | sort -n | tr '\n' ' ')"
echo "figure: snap latency under ${QUILLMAR_X11_WM:-openbox}, shortcut to frame at its half:" \
    "median ${latencies[5]:-?} ms, max ${latencies[9]:-?} ms (${#latencies[@]} snaps)"

"$quillmar" >"$work/second.log" 2>&1
check "a second start exits 0" test $? -eq 0
check "and the first opens its settings" wait_for 5 xdotool search --onlyvisible --name "^Quillmar Settings\$"
screenshot "$artefacts/settings.png"

# The runtime folder may be cleaned of files not used for a while: the socket and its lock file carry the
# sticky bit that exempts them. Removed all the same, they are put back: later starts still reach the
# running program, and none starts a second one.
socket_file=$XDG_RUNTIME_DIR/quillmar-${DISPLAY//\//_}.socket
check "the socket and its lock file are kept from clean-ups" test -k "$socket_file" -a -k "$socket_file.lock"
ended() { ! kill -0 "$1" 2>/dev/null; }
# five_starts: starts the program five times in turn; prints how many starts reached a running program
# (ended with status 0), and how many programs ran at once after them. A start that keeps running is a
# second program: it is ended after the five.
five_starts() {
    local reached=0 running=1 i pid status kept=()
    for i in 1 2 3 4 5; do
        "$quillmar" >"$work/start-$i.log" 2>&1 &
        pid=$!
        if wait_for 10 ended "$pid"; then
            status=0
            wait "$pid" || status=$?
            [ "$status" != 0 ] || reached=$((reached + 1))
        else
            kept+=("$pid")
        fi
    done
    for pid in "${kept[@]}"; do
        running=$((running + 1))
        kill -TERM "$pid"
        wait "$pid" 2>/dev/null || true
    done
    echo "$reached $running"
}
rm -f "$socket_file"
read -r reached running <<<"$(five_starts)"
echo "figure: starts after the socket is removed: $reached of 5 reached the program, $running running"
check "after the socket is removed, every start reaches the program" test "$reached $running" = "5 1"
rm -f "$socket_file" "$socket_file.lock"
read -r reached running <<<"$(five_starts)"
echo "figure: starts after the socket and lock file are removed: $reached of 5 reached the program," \
    "$running running"
check "after both are removed, every start reaches the program and no second one runs" \
    test "$reached $running" = "5 1"

# Another program renames a link to a file of the user over the socket, again and again: the program puts
# its socket back each time, never takes the link for it, and never changes the file's mode.
if command -v python3 >/dev/null; then
    notes=$work/notes.txt
    echo "the user's notes" >"$notes"
    chmod 0644 "$notes"
    python3 - "$socket_file" "$notes" <<'PYTHON'
import os, sys, time
socket, notes = sys.argv[1:3]
link, end = socket + ".link", time.monotonic() + 5
while time.monotonic() < end:
    try:
        os.symlink(notes, link)
        os.rename(link, socket)
    except OSError:
        pass
PYTHON
    read -r reached running <<<"$(five_starts)"
    echo "figure: starts after 5 s of renaming a link over the socket: $reached of 5 reached the program," \
        "$running running; the link's target has mode $(stat -c %a "$notes")"
    check "after a link was renamed over the socket for 5 s, every start reaches the program" \
        test "$reached $running" = "5 1"
    check "and the link's target keeps its mode and content" \
        test "$(stat -c %a "$notes") $(cat "$notes")" = "644 the user's notes"
else
    echo "skipped: renaming a link over the socket needs python3"
fi

# A stopped program holds the lock and answers nothing, nor ends on SIGTERM: a start says which one it is,
# and how to resume or end it. The lock file is the one the program put back above.
kill -STOP "$quillmar_pid"
timeout 20 "$quillmar" >"$work/stopped.log" 2>&1
status=$?
kill -CONT "$quillmar_pid"
check "a start beside a program that does not answer ends with status 1" test $status = 1
check "and says it is stopped, and how to resume or end it" \
    grep -q "is stopped.*kill -CONT $quillmar_pid.*kill -KILL $quillmar_pid" "$work/stopped.log"

kill -TERM "$quillmar_pid"
wait "$quillmar_pid"
check "SIGTERM ends it with status 0" test $? -eq 0
check "its hot keys are released: another client can grab them" "$grab_key" $left $ctrl_alt

# No tray host, and the settings shortcut held by another client: the settings open at start.
kill "${started[0]}"
wait_for 5 test -z "$(tray_window)"
start holder "$grab_key" $p $ctrl_alt hold
wait_for 5 grep -q grabbed "$work/holder.log"
start quillmar-alone "$quillmar"
check "without a tray the settings window opens at start" \
    wait_for 10 xdotool search --onlyvisible --name "^Quillmar Settings\$"
screenshot "$artefacts/no-tray.png"

echo "$passed passed, $failed failed"
((failed == 0))
