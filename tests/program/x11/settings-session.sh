#!/usr/bin/env bash
# The settings window on a real X session with a real tray host: opened from the tray menu, and closed
# when another application becomes active. Run through scripts/x11-session by ctest.
#
#   settings-session.sh QUILLMAR ARTEFACT_FOLDER
#
# Screenshots are left in ARTEFACT_FOLDER; the logs too when a check fails.
set -uo pipefail
quillmar=$1
artefacts=$2
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
need_tools trayer xdotool xterm xwininfo
open_session settings "$artefacts"

# The menu's last items: "Settings…", "About Quillmar", "Quit Quillmar"; Up from none selects the last.
settings_item=(Up Up Up Return)
terminal="Quillmar Settings Test Terminal"

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 10 tray_window
start xterm xterm -geometry 80x24+200+300 -T "$terminal"
wait_for 10 xdotool search --name "^$terminal\$"
start quillmar "$quillmar"
wait_for 10 has_tray_icon || {
    echo "FAILED: no tray icon"
    exit 1
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
is_hidden() { ! settings_window >/dev/null; }

check "\"Settings…\" in the tray menu opens the settings window" \
    eval 'choose_from_tray_menu "${settings_item[@]}" && wait_for 10 settings_window'
window=$(settings_window)
check "and it is the active window" wait_for 5 is_active "$window"
screenshot "$artefacts/opened-from-menu.png"

# The keyboard starts in the sidebar: arrows walk the sections. Screens of the sections whose menu
# buttons and sizes matter to the eye.
xdotool key Down Down Down Down Down
sleep 0.5
screenshot "$artefacts/applications.png"
xdotool key Up Up
sleep 0.5
screenshot "$artefacts/layout-editor.png"
xdotool key Home

# Opening the tray menu over it is no switch to another application: it stays.
click_tray 1
check "the tray menu opens over it" wait_for 5 menu_window
sleep 0.3
screenshot "$artefacts/tray-menu.png"
check "and it stays shown" eval 'settings_window >/dev/null'
xdotool key Escape
check "and stays shown after the menu closes" eval 'wait_for 5 eval "! menu_window" && sleep 0.5 && settings_window >/dev/null'

terminal_window=$(xdotool search --name "^$terminal\$" | head -1)
xdotool windowactivate --sync "$terminal_window"
check "activating a terminal closes it" wait_for 10 is_hidden
check "and leaves the terminal active" is_active "$terminal_window"
screenshot "$artefacts/closed-on-switch.png"

# Qt makes a new native window each time a closed widget is shown again (the widget and what it shows
# are kept), so the count, not the identifier, says there is no second window.
check "\"Settings…\" again shows the settings window, and only one" \
    eval 'choose_from_tray_menu "${settings_item[@]}" && wait_for 10 settings_window &&
          [ "$(xdotool search --name "^Quillmar Settings\$" | wc -l)" = 1 ]'
check "and it is active again" wait_for 5 eval 'is_active "$(settings_window)"'
# The menu's closing hands the focus away for a moment: the window must not close for that.
sleep 1
check "and stays shown" eval 'settings_window >/dev/null'
xdotool windowactivate --sync "$terminal_window"
check "a second switch closes it again" wait_for 10 is_hidden

echo "$passed passed, $failed failed"
((failed == 0))
