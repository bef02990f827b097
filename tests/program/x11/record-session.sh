#!/usr/bin/env bash
# Recording a global shortcut in the settings window of the real program on a private X session: the
# settings command's button opens the recording sheet, a combination typed into it is stored and closes
# the sheet, and the same keys then open the settings window. A combination another client binds (as
# window managers bind Ctrl+Alt+arrows) is reported at start, recorded all the same without reaching that
# client, and shown as a conflict. The keyboard is the sheet's only while it shows and is typed into:
# another client (a screen locker) can have it after a while without a key press, until a key is pressed
# into the sheet (a modifier comes first, in time for the held key after it), and as soon as another
# client unmaps the sheet, which also ends the recording. Prints the key-to-result latencies and how many
# of another client's keyboard grabs were given.
#
#   record-session.sh QUILLMAR ARTEFACT_FOLDER GRAB_KEY GRAB_KEYBOARD
#
# Screenshots of the sheet are left in ARTEFACT_FOLDER; the logs too when a check fails.
set -uo pipefail
quillmar=$1
artefacts=$2
grab_key=$3
grab_keyboard=$4
left=0xff51 end=0xff57 ctrl_alt=0x0c
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
need_tools trayer xdotool xlogo xwd python3
open_session record "$artefacts"

# The recording sheet is a window of its own, titled by the command it records for.
sheet_shown() {
    xdotool search --onlyvisible --name "^Open Quillmar Settings\$"
}
settings_hidden() {
    ! settings_window >/dev/null 2>&1
}
# The program's visible windows: the settings window, and a sheet while one is open.
program_windows() {
    xdotool search --onlyvisible --class quillmar 2>/dev/null | wc -l
}
more_windows_than() {
    [ "$(program_windows)" -gt "$1" ]
}
# A command's stored binding, as the settings file holds it ("settings" when none is named).
stored_binding() {
    grep -rhos "\"${1:-settings}\": *{[^}]*}" "$XDG_CONFIG_HOME/quillmar" | head -1
}
# stored_key COMMAND KEY: the command is bound to that key code with control and option.
stored_key() {
    grep -q "\"key\": *$2, *\"modifiers\": *6144" <<<"$(stored_binding "$1")"
}
# sheet_for TITLE: the recording sheet of the command with that title, while it is shown.
sheet_for() {
    xdotool search --onlyvisible --name "^$1\$"
}
# orange_pixels WINDOW: how many pixels of the window are drawn in the orange of problem texts.
orange_pixels() {
    xwd -id "$1" -silent | xwdtopnm 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
pixels = data[at + 1:]
print(sum(1 for i in range(0, len(pixels) - 2, 3)
          if abs(pixels[i] - 0xE0) < 40 and abs(pixels[i + 1] - 0x7B) < 40 and pixels[i + 2] < 60))
'
}
sheet_gone() {
    ! sheet_shown >/dev/null 2>&1
}
sheet_gone_and_stored() {
    ! sheet_shown >/dev/null 2>&1 && grep -q '⌃⌥Y' <<<"$(stored_binding)"
}
ended() {
    ! kill -0 "$1" 2>/dev/null
}
milliseconds() {
    echo $(($(date +%s%N) / 1000000))
}
# latency LIMIT_SECONDS COMMAND...: polls every 5 ms from now until the command succeeds; prints the
# milliseconds taken, fails when the limit passes.
latency() {
    local limit=$1 begin now
    shift
    begin=$(milliseconds)
    while :; do
        "$@" >/dev/null 2>&1 && break
        now=$(milliseconds)
        ((now - begin > limit * 1000)) && return 1
        sleep 0.005
    done
    echo $(($(milliseconds) - begin))
}
# shortcuts_page WINDOW: the settings window shows its Shortcuts section, with the keyboard in the
# sections' list. A click in the list's empty lower part gives it the focus; "Shortcuts" is its fifth
# row. Keys, not its name typed: the list's search by typing starts afresh when a letter is handled
# late, as on a busy machine, and picks another section.
shortcuts_page() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 40)) $((Y + HEIGHT - 40)) click 1
    xdotool key Home Down Down Down Down
    sleep 0.3
}
# Another program takes the focus: the settings window closes when no sheet holds it.
focus_elsewhere() {
    xdotool windowactivate --sync "$(xdotool search --name "^xlogo\$" | head -1)"
}

# Another client binds Ctrl+Alt+Left before the program starts, as window managers do to switch
# workspaces: the program's "Left Half" cannot have it.
start holder "$grab_key" $left $ctrl_alt hold
wait_for 5 grep -q grabbed "$work/holder.log"
# And Ctrl+Alt+End, which the program does not bind.
start end-holder "$grab_key" $end $ctrl_alt hold
wait_for 5 grep -q grabbed "$work/end-holder.log"
start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 5 tray_window
start xlogo xlogo -geometry 200x200+1500+700
wait_for 10 xdotool search --onlyvisible --name "^xlogo\$"

start quillmar "$quillmar"
quillmar_pid=$last
wait_for 10 has_tray_icon || {
    echo "FAILED: no tray icon"
    exit 1
}

# A second start asks the first to open its settings. Should another window take the focus meanwhile,
# the window closes again (the program resigned active): ask once more.
for _ in 1 2 3; do
    timeout 30 "$quillmar" >>"$work/second.log" 2>&1
    wait_for 10 settings_window && break
done
check "a second start opens the settings window" settings_window
window=$(settings_window | head -1)
if [ -z "$window" ]; then
    echo "$passed passed, $((failed)) failed"
    exit 1
fi
xdotool windowactivate --sync "$window"
shortcuts_page "$window"
# From the list to the section's buttons: "Reset All Shortcuts to Defaults", then one button per command
# in the list's order; "Open Quillmar Settings" comes after the 19 snap positions and the switcher. The
# buttons around it are tried in turn: a sheet for another command is cancelled with Escape.
tabs=()
for _ in $(seq 21); do tabs+=(Tab); done
xdotool key --delay 20 "${tabs[@]}"
for _ in 1 2 3 4 5 6; do
    before=$(program_windows)
    xdotool key Tab space
    wait_for 10 more_windows_than "$before"
    sheet_shown >/dev/null 2>&1 && break
    xdotool key Escape
    wait_for 10 test "$(program_windows)" -le "$before"
done
check "the settings command's button opens the recording sheet" wait_for 10 sheet_shown
sleep 0.5 # drawn, for the pictures
screenshot "$artefacts/recording-sheet-desktop.png"
# The sheet on its own, close up.
xwd -id "$(sheet_shown | head -1)" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$artefacts/recording-sheet.png"

xdotool key ctrl+alt+y
recorded=$(latency 10 sheet_gone_and_stored)
check "Ctrl+Alt+Y typed into the sheet is stored and closes it" test -n "$recorded"
check "the settings window stays open" settings_window
stored=$(stored_binding)
echo "stored: $stored"
check "as key 16 with control and option (0x1800)" grep -q '"key": *16, *"modifiers": *6144' <<<"$stored"
screenshot "$artefacts/recorded.png"

# The button that opened the sheet keeps the focus: the sheet again, then another program takes the focus.
xdotool key space
check "the sheet opens again" wait_for 10 sheet_shown
focus_elsewhere
check "another program's focus closes the sheet" wait_for 10 sheet_gone
check "and leaves the settings window open" settings_window

xdotool windowactivate --sync "$window"
focus_elsewhere
check "without a sheet, another program's focus closes the settings window" wait_for 10 settings_hidden
xdotool key ctrl+alt+y
opened=$(latency 10 settings_window)
check "Ctrl+Alt+Y opens the settings window" test -n "$opened"

focus_elsewhere
wait_for 10 settings_hidden
xdotool key ctrl+alt+p
sleep 1
check "the replaced Ctrl+Alt+P no longer does" settings_hidden

# The combination the other client holds: reported at start in one line, recorded by the sheet without
# reaching that client, and shown as a conflict on its command's row.
check "the start's log names the combination another client holds" \
    grep -q "could not register 1 of 9 shortcuts: Ctrl+Alt+Left (snap.Left Half)" "$work/quillmar.log"
xdotool key ctrl+alt+y
check "the settings window opens again" wait_for 10 settings_window
window=$(settings_window | head -1)
xdotool windowactivate --sync "$window"
shortcuts_page "$window"
# Past "Reset All Shortcuts to Defaults" to the first command's button, "Left Half".
xdotool key Tab
for _ in 1 2 3 4; do
    before=$(program_windows)
    xdotool key Tab space
    wait_for 10 more_windows_than "$before"
    sheet_for "Left Half" >/dev/null 2>&1 && break
    xdotool key Escape
    wait_for 10 test "$(program_windows)" -le "$before"
done
check "the Left Half button opens its sheet" wait_for 10 sheet_for "Left Half"
sleep 0.5 # the keyboard is the sheet's
xdotool key ctrl+alt+k
check "Ctrl+Alt+K is stored for Left Half" wait_for 10 stored_key "snap.Left Half" 40
check "and closes the sheet" wait_for 10 eval '! sheet_for "Left Half"'
sleep 0.5 # the page drawn again, with no conflict on it
free=$(orange_pixels "$window")
# The button keeps the focus: its sheet again, and the combination the other client holds.
xdotool key space
check "the sheet opens again" wait_for 10 sheet_for "Left Half"
# Long enough for the toolkit to give up on a focus that the keyboard grab took.
sleep 1.5
check "the sheet stays open while it holds the keyboard" sheet_for "Left Half"
xdotool key ctrl+alt+Left
check "Ctrl+Alt+Left, held by another client, is recorded for Left Half" \
    wait_for 10 stored_key "snap.Left Half" 123
check "and closes the sheet" wait_for 10 eval '! sheet_for "Left Half"'
check "the other client never saw the press" eval '! grep -q pressed "$work/holder.log"'
check "the settings window stays open" settings_window
sleep 0.5
screenshot "$artefacts/conflict.png"
shown=$(orange_pixels "$window")
echo "orange pixels of the settings window: without a conflict $free, with one $shown"
check "the Shortcuts page shows the conflict" test "$shown" -gt $((free + 20))

# Left alone, the sheet lets go of the keyboard and goes on with what reaches its own window.
xdotool key space
check "the sheet opens again" wait_for 10 sheet_for "Left Half"
check "while the sheet holds the keyboard, another client cannot have it" \
    wait_for 5 eval '! "$grab_keyboard" 1 0'
sleep 10.5
idle=$("$grab_keyboard" 30 3)
echo "another client's keyboard grabs from 10.5 s after the sheet took the keyboard, over 3 s: $idle"
check "after 10 s without a key, another client has the keyboard" test "$idle" = "given 30 of 30"
check "the sheet still shows" sheet_for "Left Half"
xdotool key ctrl+alt+j
check "Ctrl+Alt+J typed into the sheet's window is stored for Left Half" \
    wait_for 10 stored_key "snap.Left Half" 38
check "and closes the sheet" wait_for 10 eval '! sheet_for "Left Half"'

# The combination another client holds, after such a pause, pressed as fingers do: Control, then Alt,
# then the key. The first press reaching the sheet's window takes the keyboard back for the sheet, so the
# held key that follows is the sheet's too.
xdotool key space
check "the sheet opens again" wait_for 10 sheet_for "Left Half"
sleep 11
xdotool keydown ctrl
# A finger's pause before the other client asks for the keyboard: each time it is given it, the program
# loses the focus for a moment, longer on a busy machine.
sleep 0.3
check "Ctrl pressed into the sheet takes the keyboard back" wait_for 5 eval '! "$grab_keyboard" 1 0'
xdotool keydown alt
sleep 0.15
xdotool key End
xdotool keyup alt
xdotool keyup ctrl
check "Ctrl+Alt+End, held by another client, pressed after 11 s is recorded for Left Half" \
    wait_for 10 stored_key "snap.Left Half" 119
check "and closes the sheet" wait_for 10 eval '! sheet_for "Left Half"'
check "the other client never saw the press" eval '! grep -q pressed "$work/end-holder.log"'

# Another client unmaps the sheet: the keyboard is free at once, and the recording ends as if the sheet
# were cancelled, so the settings window is not left waiting for a sheet nobody sees.
xdotool key space
check "the sheet opens again" wait_for 10 sheet_for "Left Half"
check "and holds the keyboard" wait_for 5 eval '! "$grab_keyboard" 1 0'
sheet=$(sheet_for "Left Half" | head -1)
xdotool windowunmap "$sheet"
unmapped=$("$grab_keyboard" 30 3)
echo "another client's keyboard grabs after it unmapped the sheet, over 3 s: $unmapped"
check "once another client unmapped the sheet, another client has the keyboard" \
    test "$unmapped" = "given 30 of 30"
xdotool windowactivate --sync "$window"
xdotool key space
check "the settings window answers again: its button opens the sheet" wait_for 10 sheet_for "Left Half"
xdotool key Escape
check "and Escape cancels it" wait_for 10 eval '! sheet_for "Left Half"'
check "Left Half keeps the binding recorded last" stored_key "snap.Left Half" 119

echo "latency: Ctrl+Alt+Y pressed to the sheet closed with the binding stored: ${recorded:-none} ms"
echo "latency: Ctrl+Alt+Y pressed to the settings window shown: ${opened:-none} ms"

kill -TERM "$quillmar_pid"
wait_for 10 ended "$quillmar_pid"
wait "$quillmar_pid"
check "SIGTERM ends it with status 0" test $? -eq 0

echo "$passed passed, $failed failed"
((failed == 0))
