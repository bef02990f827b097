#!/usr/bin/env bash
# The program on a real X session with a real tray host: run through scripts/x11-session by ctest.
#
#   program-session.sh QUILLMAR ARTEFACT_FOLDER GRAB_KEY
#
# Screenshots are left in ARTEFACT_FOLDER. Exits 77 (skipped) when this build's X11 backend cannot yet
# serve the coordinator, saying which interfaces it lacks.
set -uo pipefail
quillmar=$1
artefacts=$2
grab_key=$3
left=0xff51 ctrl_alt=0x0c p=0x70
here=$(dirname "$0")
if [ -z "${QUILLMAR_X11_SESSION:-}" ] || [ "${QUILLMAR_X11_SESSION}" != "${DISPLAY:-}" ]; then
    echo "run this through scripts/x11-session" >&2
    exit 2
fi
mkdir -p "$artefacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-program.XXXXXX")
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# shellcheck source=desktop.sh
. "$here/desktop.sh"
trap 'stop_started; [ "$failed" = 0 ] || cp "$work"/*.log "$artefacts"/ 2>/dev/null; rm -rf "$work"' EXIT

# Skip, not fail, while the backend lacks what the coordinator needs.
probe=$("$quillmar" 2>&1 </dev/null & pid=$!; sleep 3; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null)
if grep -q "backend lacks" <<<"$probe"; then
    echo "skipped: $(grep "backend lacks" <<<"$probe")"
    exit 77
fi

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 5 tray_window
start xterm xterm -geometry 80x24+300+300 -T "Quillmar Test Terminal"
wait_for 5 xdotool search --name "^Quillmar Test Terminal\$"

start quillmar "$quillmar"
quillmar_pid=$last
check "the tray icon is shown" wait_for 10 has_tray_icon
screenshot "$artefacts/tray.png"

click_tray 1
sleep 1
screenshot "$artefacts/menu.png"
check "a click opens the menu" wait_for 3 xdotool search --onlyvisible --class quillmar
xdotool key Escape

# The focused terminal snaps by the menu and by its shortcut.
xdotool windowactivate --sync "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)"
click_tray 1
sleep 0.5
xdotool key Down Down Right Return # "Snap Current Window" ▸ "Left Half"
check "the menu snaps the terminal to the left half" wait_for 5 at_left_edge "Quillmar Test Terminal"
screenshot "$artefacts/snapped.png"
xdotool windowmove "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)" 500 300
xdotool windowactivate --sync "$(xdotool search --name "^Quillmar Test Terminal\$" | head -1)"
xdotool key ctrl+alt+Left
check "the Left Half shortcut snaps it" wait_for 5 at_left_edge "Quillmar Test Terminal"

"$quillmar" >"$work/second.log" 2>&1
check "a second start exits 0" test $? -eq 0
check "and the first opens its settings" wait_for 5 xdotool search --onlyvisible --name "^Quillmar Settings\$"
screenshot "$artefacts/settings.png"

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
