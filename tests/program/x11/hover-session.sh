#!/usr/bin/env bash
# Stack hover with the real program on a real X session: three coloured windows stacked by the "stack"
# command, the back one's visible strip pointed at (a preview of its own colour appears beside the
# pointer, though another window covers most of it) and clicked (it comes forward into the front slot),
# and a member minimized while its preview shows (the preview goes and does not come back).
# Run through scripts/x11-session by ctest.
#
#   hover-session.sh QUILLMAR ARTEFACT_FOLDER AWAIT_MAP
#
# Screenshots are left in ARTEFACT_FOLDER. With HOVER_HOLD_SECONDS set, it also reports the CPU used by the
# program and the X server while a preview stays up (and is refreshed) that long, against as long with the
# pointer elsewhere.
set -uo pipefail
quillmar=$1
artefacts=$2
await_map=$3
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
open_session hover "$artefacts"

# No stack command is bound by default: bind Ctrl+Alt+S to it (key code 1 is S, 0x1800 Control+Option).
# Previews are on by default, after 0.2 s; said here too, as the conditions of the time reported.
mkdir -p "$XDG_CONFIG_HOME/quillmar"
cat >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration" <<'EOF'
{"version":1,"preferences":{"shortcuts":{"stack":{"key":1,"modifiers":6144,"label":"S"}},
 "stackPreviews":true,"previewDelay":0.2,"previewSize":"Medium"}}
EOF

# window TITLE: the client window with that title.
window() {
    window_named "$1"
}

# geometry ID FIELD: a field of the window's place and size on the root ("Absolute upper-left X", "Width",
# …); fails for no window, where xwininfo would wait for one to be clicked.
geometry() {
    [ -n "$1" ] || return 1
    xwininfo -id "$1" | sed -n "s/^ *$2: *//p"
}
client_x() { geometry "$1" "Absolute upper-left X"; }
client_y() { geometry "$1" "Absolute upper-left Y"; }
client_width() { geometry "$1" Width; }
client_height() { geometry "$1" Height; }
# frame_top ID: the top of its window manager frame.
frame_top() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    echo $(($(client_y "$1") - $(cut -d, -f3 <<<"$extents")))
}

# stacked: the three windows share their left edge and stand at three different heights.
stacked() {
    local x y
    x=$(for w in "$red" "$green" "$blue"; do client_x "$w"; done | sort -u | wc -l)
    y=$(for w in "$red" "$green" "$blue"; do client_y "$w"; done | sort -u | wc -l)
    [ "$x" = 1 ] && [ "$y" = 3 ]
}

# by_height: the three windows from the top one down, one per line.
by_height() {
    local w
    for w in "$red" "$green" "$blue"; do
        echo "$(client_y "$w") $w"
    done | sort -n | cut -d' ' -f2
}

colour_of() {
    case $1 in
    "$red") echo "255 0 0" ;;
    "$green") echo "0 255 0" ;;
    "$blue") echo "0 0 255" ;;
    esac
}

is_active() {
    [ "$(printf '%d' "$(active_window)")" = "$1" ]
}

# panel_shown ID: whether that override-redirect window is mapped.
panel_shown() {
    [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}
panel_gone() {
    [ -n "$1" ] && ! panel_shown "$1"
}

# pixels_of COLOUR PPM: how many pixels of the image have exactly that colour.
pixels_of() {
    ppmhist -noheader "$2" | awk -v r="${1%% *}" -v g="$(cut -d' ' -f2 <<<"$1")" -v b="${1##* }" \
        '$1 == r && $2 == g && $3 == b { n = $5 } END { print n + 0 }'
}

# point_at_strip ID NEXT: rests the pointer on the strip of window ID that NEXT (the window after it in the
# stack) leaves visible, 12 pixels above NEXT's frame; the last step is a real motion event. Starts the
# map watcher first and leaves the moment the pointer came to rest in $rest_ns.
point_at_strip() {
    local x y
    x=$(($(client_x "$1") + $(client_width "$1") / 2))
    y=$(($(frame_top "$2") - 12))
    watch_maps 10
    xdotool mousemove $((x - 1)) "$y" mousemove_relative 1 0
    rest_ns=$(date +%s%N)
}

# watch_maps SECONDS: starts the map watcher and waits until it listens.
watch_maps() {
    rm -f "$work/watcher.log"
    start watcher "$await_map" "$1"
    watcher_pid=$last
    wait_for 5 grep -q ready "$work/watcher.log"
}

# watched_panel: waits for the watcher; the panel it saw mapped in $panel, and in $delay_ms how long after
# the pointer came to rest.
watched_panel() {
    local mapped_ns
    panel="" delay_ms=""
    wait "$watcher_pid" 2>/dev/null || return 1
    read -r panel mapped_ns < <(tail -1 "$work/watcher.log")
    delay_ms=$(((mapped_ns - rest_ns) / 1000000))
}

# beside_pointer ID: the panel's left edge is 28 pixels right of the pointer, or its right edge 28 left.
beside_pointer() {
    local px left width
    px=$(xdotool getmouselocation | sed 's/^x:\([0-9]*\) .*/\1/')
    left=$(client_x "$1") width=$(client_width "$1")
    [ $((left - px)) -ge 26 ] && [ $((left - px)) -le 30 ] && return 0
    [ $((px - left - width)) -ge 26 ] && [ $((px - left - width)) -le 30 ]
}

# cpu_over SECONDS: the share of one core the program, and the X server (which scales the captures), used
# over that long.
cpu_over() {
    local server program server_ticks
    # The session's server is the one started by scripts/x11-session, our parent.
    server=$(pgrep -P "$PPID" -x Xvfb)
    program=$(cpu_ticks "$quillmar_pid")
    server_ticks=$(cpu_ticks "$server")
    sleep "$1"
    echo "program $(cpu_share $(($(cpu_ticks "$quillmar_pid") - program)) "$1")," \
        "X server $(cpu_share $(($(cpu_ticks "$server") - server_ticks)) "$1") over $1 s"
}
# cpu_ticks PID: the process's user and system time so far, in clock ticks.
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
# cpu_share TICKS SECONDS: as a percentage of one core, and in ms of CPU.
cpu_share() {
    awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" \
        'BEGIN { printf "%.1f%% of a core (%d ms)", t * 100 / hz / s, t * 1000 / hz }'
}

# panel_image ID NAME: the panel's pixels as $work/NAME.ppm, cut from a screenshot of the whole screen;
# both are kept as artefacts.
panel_image() {
    screenshot "$artefacts/$2.png"
    [ -n "$1" ] || return 1
    pngtopnm "$artefacts/$2.png" | pamcut -left "$(client_x "$1")" -top "$(client_y "$1")" \
        -width "$(client_width "$1")" -height "$(client_height "$1")" >"$work/$2.ppm"
    pnmtopng "$work/$2.ppm" >"$artefacts/$2-panel.png"
}

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 5 tray_window
start red xlogo -bg red -geometry 500x400+100+150 -title "Hover Red"
wait_for 5 window "Hover Red"
start green xlogo -bg green -geometry 500x400+300+250 -title "Hover Green"
wait_for 5 window "Hover Green"
start blue xlogo -bg blue -geometry 500x400+500+350 -title "Hover Blue"
wait_for 5 window "Hover Blue"
red=$(window "Hover Red") green=$(window "Hover Green") blue=$(window "Hover Blue")

start quillmar "$quillmar"
quillmar_pid=$last
wait_for 10 has_tray_icon
xdotool windowactivate --sync "$blue"
# The hot key is registered a moment after the tray icon appears: press again until it takes.
for _ in 1 2 3; do
    xdotool key ctrl+alt+s
    wait_for 5 stacked && break
done
check "the stack command stacks the three windows" stacked
# The alignment pass after the placement may still adjust the frames.
wait_idle
screenshot "$artefacts/stacked.png"
read -r back middle front < <(by_height | tr '\n' ' ')
front_top=$(frame_top "$front")

# The back window's strip: a preview of its own contents, not of the window covering it.
point_at_strip "$back" "$middle"
check "pointing at the back window's strip shows a preview" watched_panel
echo "preview shown ${delay_ms} ms after the pointer came to rest"
check "beside the pointer" beside_pointer "$panel"
check "without taking the focus from the front window" is_active "$front"
panel_image "$panel" preview
back_pixels=$(pixels_of "$(colour_of "$back")" "$work/preview.ppm")
check "of the back window's colour ($back_pixels pixels)" test "$back_pixels" -ge 2000
check "none of the covering ones'" test "$(pixels_of "$(colour_of "$middle")" "$work/preview.ppm")" -eq 0 -a \
    "$(pixels_of "$(colour_of "$front")" "$work/preview.ppm")" -eq 0

# Along the strip the preview stays (the next tick has seen the move before the check).
xdotool mousemove_relative 200 0 sleep 0.4
check "moving along the strip keeps the preview" panel_shown "$panel"

# A click on the strip brings the back window forward, into the front slot.
xdotool click 1
at_front() {
    is_active "$back" && [ "$(frame_top "$back")" = "$front_top" ]
}
check "clicking the strip brings the back window into the front slot" wait_for 5 at_front
check "and the preview goes" wait_for 5 panel_gone "$panel"
screenshot "$artefacts/promoted.png"
# The pointer now rests where the next window's strip came to lie, whose preview may open (the placement
# makes the resting pointer count again): it leaves the strips first.
xdotool mousemove 960 $((front_top + 300))
wait_for 5 panel_gone "$panel"

# The window now at the back, minimized while its preview shows: it leaves the stack, the preview goes,
# and resting on its strip again shows none (a minimized window has no image).
read -r back middle front < <(by_height | tr '\n' ' ')
point_at_strip "$back" "$middle"
check "the new back window previews in its own colour" watched_panel
panel_image "$panel" second
check "(its colour)" test "$(pixels_of "$(colour_of "$back")" "$work/second.ppm")" -ge 2000
xdotool mousemove_relative 0 300
check "moving onto the window covering it takes the preview away" wait_for 5 panel_gone "$panel"
point_at_strip "$back" "$middle"
check "back on its strip, the preview returns" watched_panel
if [ -n "${HOVER_HOLD_SECONDS:-}" ]; then
    echo "CPU with the preview held up: $(cpu_over "$HOVER_HOLD_SECONDS")"
    xdotool mousemove 960 $((front_top + 300))
    wait_for 5 panel_gone "$panel"
    echo "CPU with the pointer on the front window: $(cpu_over "$HOVER_HOLD_SECONDS")"
    point_at_strip "$back" "$middle"
    check "the preview returns after the reading" watched_panel
fi
xdotool windowminimize "$back"
check "minimizing it takes its preview away" wait_for 5 panel_gone "$panel"
watch_maps 2
xdotool mousemove_relative 1 0 sleep 0.3 mousemove_relative -- -1 0
wait "$watcher_pid"
check "and no preview comes back where its strip was" test $? = 1
screenshot "$artefacts/minimized.png"

echo "$passed passed, $failed failed"
((failed == 0))
