#!/usr/bin/env bash
# The window switcher of the real program on a private X session: run through scripts/x11-session by ctest.
#
#   switcher-session.sh QUILLMAR ARTEFACT_FOLDER
#
# Alt+Tab (the default binding) held maps the panel; Tab moves, releasing Alt activates the chosen window;
# a window on another desktop is listed after this desktop's and choosing it switches desktops; Escape
# and a click elsewhere close the panel; the tiles of windows on screen show their images, at every
# opening also that of a clock the tray's Cascade Windows laid at the back; a tap of Alt+Tab goes back to
# the window clicked before. Which entry is which follows from the clicks and activations the script
# makes, never from the manager's stacking list (fluxbox never updates it, icewm not after a click).
# Screenshots are left in ARTEFACT_FOLDER.
set -uo pipefail
quillmar=$1
artefacts=$2
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
open_session switcher "$artefacts"
# Alt is released whatever happens, so a failed check leaves no key held in the session.
trap 'xdotool keyup alt 2>/dev/null; stop_started; [ "$failed" = 0 ] || cp "$work"/*.log "$artefacts"/ 2>/dev/null; rm -rf "$work"' EXIT

# The panel: the program's one visible window besides its tray icon, an override-redirect window.
panel() {
    local w
    for w in $(xdotool search --onlyvisible --class quillmar 2>/dev/null); do
        if xwininfo -id "$w" | grep -q 'Override Redirect State: yes' &&
            [ "$(xwininfo -id "$w" | sed -n 's/^ *Width: //p')" -gt 100 ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
panel_shown() { [ -n "$(panel)" ]; }
panel_gone() { [ -z "$(panel)" ]; }

is_active() { [ "$(($(active_window)))" = "$(($1))" ]; }
current_desktop() {
    xprop -root _NET_CURRENT_DESKTOP | sed 's/.* = //'
}
on_desktop() { [ "$(current_desktop)" = "$1" ]; }

# click_into WINDOW: a click well inside it, which raises and focuses it under every manager.
click_into() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 40)) $((Y + 40)) click 1
}

# panel_colours COLOUR...: per colour (R G B), "count meanX meanY" of its pixels inside the panel, one
# line each. Read from a screenshot of the root (xwd) turned into plain PPM of 8 bits a sample (netpbm),
# cut to the panel, and counted by awk.
panel_colours() {
    local X Y W H w
    w=$(panel) || return 1
    eval "$(xwininfo -id "$w" | sed -n 's/^ *Absolute upper-left X: */X=/p; s/^ *Absolute upper-left Y: */Y=/p;
        s/^ *Width: */W=/p; s/^ *Height: */H=/p')"
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 | pamcut -left "$X" -top "$Y" -width "$W" -height "$H" |
        pnmtoplainpnm | awk -v wanted="$*" '
            BEGIN { n = split(wanted, c, " "); for (i = 1; i <= n; i += 3) key[(i + 2) / 3] = c[i] " " c[i + 1] " " c[i + 2] }
            NR == 2 { width = $1 }
            NR <= 3 { next }
            { for (f = 1; f <= NF; f++) { v[k++] = $f; if (k == 3) { p = v[0] " " v[1] " " v[2];
                for (j in key) if (key[j] == p) { count[j]++; sx[j] += at % width; sy[j] += int(at / width) }
                at++; k = 0 } } }
            END { for (j = 1; j <= n / 3; j++) printf "%d %d %d\n", count[j], count[j] ? sx[j] / count[j] : -1,
                  count[j] ? sy[j] / count[j] : -1 }'
}

# within SECONDS COMMAND...: like wait_for, for a check each try of which takes a while (a screenshot).
within() {
    local until=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < until)) || return 1
        sleep 0.2
    done
}

red="255 0 0" green="0 255 0" blue="0 0 255" yellow="255 255 0"
declare -A colour_of
# thumbnails_in WINDOW...: each window's colour covers a good part of some tile (an image, not an icon).
thumbnails_in() {
    local w count counted
    (($# > 0)) || return 1
    local -a wanted=()
    for w in "$@"; do wanted+=("${colour_of[$w]}"); done
    counted=$(panel_colours "${wanted[@]}") || return 1
    while read -r count _; do
        [ "$count" -ge 2000 ] || return 1
    done <<<"$counted"
}

# in_reading_order WINDOW...: their images stand left to right, row by row, in that order.
in_reading_order() {
    local w count x y counted prev_x=-1 prev_y=-1
    (($# > 1)) || return 1
    local -a wanted=()
    for w in "$@"; do wanted+=("${colour_of[$w]}"); done
    counted=$(panel_colours "${wanted[@]}") || return 1
    while read -r count x y; do
        ((count > 0)) || return 1
        if ((prev_y >= 0)); then
            # The same row within a tile's height, further right; or a lower row.
            if ((y > prev_y + 40)); then :; elif ((y >= prev_y - 40 && x > prev_x)); then :; else return 1; fi
        fi
        prev_x=$x prev_y=$y
    done <<<"$counted"
}

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 5 tray_window
start away xlogo -bg yellow -geometry 300x200+100+700 -title Away
wait_for 5 window_named Away
away=$(window_named Away)
xdotool set_desktop_for_window "$away" 1
start red xlogo -bg red -geometry 300x200+100+100 -title Red
start green xlogo -bg green -geometry 300x200+500+100 -title Green
start blue xlogo -bg blue -geometry 300x200+900+100 -title Blue
start xterm xterm -geometry 60x12+1300+820 -T "Switcher Terminal"
for name in Red Green Blue "Switcher Terminal"; do wait_for 5 window_named "$name"; done
red_w=$(window_named Red) green_w=$(window_named Green) blue_w=$(window_named Blue)
term=$(window_named "Switcher Terminal")
ours=("$red_w" "$green_w" "$blue_w" "$term")
colour_of[$red_w]=$red colour_of[$green_w]=$green colour_of[$blue_w]=$blue colour_of[$away]=$yellow

start quillmar "$quillmar"
check "the tray icon is shown" wait_for 10 has_tray_icon
# Until the program answers the shortcut (its hot keys and first listing come after the tray icon, and a
# loaded machine may take seconds): the terminal has the focus meanwhile, where a stray key does no harm.
xdotool windowactivate --sync "$term"
ready=no
for ((attempt = 0; attempt < 10; attempt++)); do
    xdotool keydown alt key Tab
    if wait_for 3 panel_shown; then
        sleep 0.3
        xdotool key Escape keyup alt
        wait_for 5 panel_gone && ready=yes
        break
    fi
    xdotool keyup alt
done
check "the program answers the shortcut" test "$ready" = yes

# Green clicked, then Blue: each tap of Alt+Tab (pressed and released) goes back to the other.
click_into "$green_w"
check "a click focuses Green" wait_for 5 is_active "$green_w"
click_into "$blue_w"
check "then Blue" wait_for 5 is_active "$blue_w"
for tap in 1 2 3 4; do
    if ((tap % 2)); then expected=$green_w name=Green; else expected=$blue_w name=Blue; fi
    # Released once the panel shows: a release before the program holds the keyboard never reaches it.
    xdotool keydown alt key Tab
    check "tap $tap of Alt+Tab shows the panel" wait_for 10 panel_shown
    xdotool keyup alt
    check "and its release closes it" wait_for 5 panel_gone
    check "tap $tap activates $name" wait_for 5 is_active "$expected"
done

# Raised in this order, so front to back: Red, the terminal, Blue, Green.
for w in "$green_w" "$blue_w" "$term" "$red_w"; do
    xdotool windowactivate --sync "$w"
done
wait_for 5 is_active "$red_w"
order=("$red_w" "$term" "$blue_w" "$green_w")

# Held Alt, Tab, Tab, release: the entries run front to back with the focused one first, the selection
# starts on the second, so the third is chosen.
xdotool keydown alt key Tab
check "Alt+Tab held maps the panel" wait_for 10 panel_shown
screenshot "$artefacts/held.png"
on_screen=()
for w in "${order[@]}"; do [ -n "${colour_of[$w]:-}" ] && on_screen+=("$w"); done
check "the tiles of windows on screen show their images" within 10 thumbnails_in "${on_screen[@]}"
check "in the front-to-back order" in_reading_order "${on_screen[@]}"
screenshot "$artefacts/thumbnails.png"
no_image_of() {
    local counted
    counted=$(panel_colours "${colour_of[$1]}") || return 1
    [ "${counted%% *}" = 0 ]
}
check "the window on the other desktop shows no image of its own" no_image_of "$away"
xdotool key Tab keyup alt
check "releasing Alt closes the panel" wait_for 5 panel_gone
check "and activates the third entry" wait_for 5 is_active "${order[2]}"
screenshot "$artefacts/activated.png"

# A click into the terminal, with Alt still held, closes it; the click focuses the terminal.
xdotool keydown alt key Tab
check "the panel opens for a click" wait_for 10 panel_shown
eval "$(xdotool getwindowgeometry --shell "$term")"
xdotool mousemove $((X + 40)) $((Y + 40)) click 1
check "a click into the terminal closes it" wait_for 5 panel_gone
xdotool keyup alt
check "and the terminal is active, not the selection" wait_for 5 is_active "$term"

# Escape closes without activating, with Alt still held. The terminal has the focus now, so an Escape
# that came before the grab would do no harm there (an xlogo quits on Escape).
before=$(active_window)
xdotool keydown alt key Tab
check "the panel opens again" wait_for 10 panel_shown
# The grab follows the panel's mapping by a reply: an Escape before it would reach the focused window.
sleep 0.3
xdotool key Escape
check "Escape closes it" wait_for 5 panel_gone
xdotool keyup alt
sleep 0.3
check "and activates nothing" is_active "$before"

# The window on desktop 2 comes after this desktop's windows; choosing it switches desktops.
xdotool keydown alt key Tab
check "the panel opens with the other desktop's window" wait_for 10 panel_shown
for ((i = 1; i < ${#ours[@]}; i++)); do
    xdotool key Tab
done
screenshot "$artefacts/other-desktop.png"
xdotool keyup alt
check "choosing the other desktop's window switches to its desktop" wait_for 5 on_desktop 1
check "and activates it" wait_for 5 is_active "$away"
screenshot "$artefacts/switched.png"

# After the tray's Cascade Windows a clock lies covered at the back: it redraws its face at once on every
# exposure, and its tile shows that face at each opening, not its icon.
xdotool set_desktop 0
check "back on the first desktop" wait_for 5 on_desktop 0
start clock xclock -bg "#FF8000" -geometry 300x300+700+500 -title "Switcher Clock"
wait_for 5 window_named "Switcher Clock"
clock=$(window_named "Switcher Clock")
orange="255 128 0"
colour_of[$clock]=$orange
# geometry_of ID: its client's left, top, width and height on the root.
geometry_of() {
    xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left [XY]: *//p; s/^ *Width: *//p; s/^ *Height: *//p' |
        tr '\n' ' '
}
# cascaded: the five windows stand at five different left edges, the clock grown to the cascade's size.
cascaded() {
    local w left width lefts=""
    for w in "$clock" "$green_w" "$blue_w" "$red_w" "$term"; do
        read -r left _ <<<"$(geometry_of "$w")"
        lefts+="$left"$'\n'
    done
    read -r _ _ width _ <<<"$(geometry_of "$clock")"
    [ "$(sort -u <<<"${lefts%$'\n'}" | wc -l)" = 5 ] && ((width > 1000))
}
# clock_covered: the screen shows another window over a point well inside the clock.
clock_covered() {
    local left top width height
    read -r left top width height <<<"$(geometry_of "$clock")"
    [ "$(xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left $((left + width / 4)) -top $((top + height / 4)) -width 1 -height 1 |
        pnmtoplainpnm | tail -1 | xargs)" != "$orange" ]
}
xdotool windowactivate --sync "$term"
wait_idle
choose_from_tray_menu Up Up Up Up Up Up Up Return # "Cascade Windows", seventh from the bottom
check "the tray's Cascade Windows lays the windows out" wait_for 10 cascaded
wait_idle
# The clock under all the others, whichever place the cascade gave it.
for w in "$green_w" "$blue_w" "$red_w" "$term"; do
    xdotool windowactivate --sync "$w"
done
check "the clock lies covered" wait_for 5 clock_covered
screenshot "$artefacts/cascaded.png"
for opening in 1 2 3; do
    xdotool keydown alt key Tab
    check "the panel opens over the cascade ($opening)" wait_for 10 panel_shown
    check "the covered clock's tile shows its face ($opening)" within 5 thumbnails_in "$clock"
    screenshot "$artefacts/cascade-$opening.png"
    sleep 0.3
    xdotool key Escape keyup alt
    check "and closes ($opening)" wait_for 5 panel_gone
done

echo "$passed passed, $failed failed"
((failed == 0))
