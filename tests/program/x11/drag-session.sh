#!/usr/bin/env bash
# Drag-to-snap with the real program on a private X session (scripts/x11-session): a window dragged by
# its title bar to the left edge, rested on past the activation delay and released, lands in the Left
# Half; with the drag modifier set to Control and no Control held, nothing is placed.
#
#   drag-session.sh QUILLMAR ARTEFACT_FOLDER ROOT_IMAGE
#
# Screenshots (one with the overlay shown) are left in ARTEFACT_FOLDER; ROOT_IMAGE takes them, as the
# server holds the screen.
set -uo pipefail
quillmar=$1
artefacts=$2
root_image=$3
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
open_session drag "$artefacts"

title="Quillmar Drag Logo"
margin=8 gap=8

client() {
    window_named "$title"
}

# frame: the outer frame of the logo (its client plus the manager's decorations) as "X Y WIDTH HEIGHT".
frame() {
    local id left right top bottom x y width height
    id=$(client) || return 1
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    eval "$(xwininfo -id "$id" | sed -n \
        -e 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p' -e 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p' \
        -e 's/^ *Width: *\([0-9]*\)/width=\1/p' -e 's/^ *Height: *\([0-9]*\)/height=\1/p')"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# left_half: the Left Half of the usable area ($_NET_WORKAREA), inside the default margin and gap.
left_half() {
    local ux uy uw uh
    read -r ux uy uw uh < <(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d , | cut -d' ' -f1-4)
    local ax=$((ux + margin)) ay=$((uy + margin)) aw=$((uw - 2 * margin)) ah=$((uh - 2 * margin))
    echo "$ax $ay $(((aw - gap) / 2)) $ah"
}

# within FRAME EXPECTED: each of the four numbers within 2 pixels (the manager rounds to its borders).
within() {
    local -a a=($1) b=($2)
    local i
    for i in 0 1 2 3; do
        ((a[i] - b[i] <= 2 && b[i] - a[i] <= 2)) || return 1
    done
}

in_left_half() {
    within "$(frame)" "$(left_half)"
}

not() {
    ! "$@" 2>/dev/null
}

# take NAME: the screen into $work/NAME.ppm and, as a PNG, into the artefacts.
take() {
    "$root_image" >"$work/$1.ppm" && pnmtopng <"$work/$1.ppm" >"$artefacts/$1.png"
}

# pixel NAME X Y: the colour at a point of a screen taken, as "R G B".
pixel() {
    pnmcut -left "$2" -top "$3" -width 1 -height 1 <"$work/$1.ppm" | pnmnoraw | tail -1 | tr -s ' ' |
        sed 's/^ //; s/ $//'
}

# shows NAME X Y COLOUR...: whether the pixel is one of the colours.
shows() {
    local name=$1 x=$2 y=$3 seen colour
    shift 3
    seen=$(pixel "$name" "$x" "$y")
    for colour in "$@"; do
        [ "$seen" = "$colour" ] && return 0
    done
    echo "  ($x, $y) shows $seen" >&2
    return 1
}

start_program() {
    start "quillmar-$1" "$quillmar"
    quillmar_pid=$last
    wait_for 10 has_tray_icon
}

stop_program() {
    kill -TERM "$quillmar_pid"
    wait "$quillmar_pid" 2>/dev/null
    check "the tray icon is gone once the program stopped" wait_for 5 not has_tray_icon
}

# A fresh logo away from every edge, focused.
fresh_logo() {
    local id
    id=$(client)
    [ -z "$id" ] || xdotool windowclose "$id" 2>/dev/null || xkill -id "$id" >/dev/null 2>&1
    wait_for 5 test -z "$(client)"
    start xlogo xlogo -bg "#ffa500" -fg "#303030" -geometry 400x300+700+300 -title "$title"
    wait_for 5 test -n "$(client)"
    xdotool windowactivate --sync "$(client)"
}

# press_title: the pointer on the middle of the logo's title bar, the button pressed; the point in $grabX
# and $grabY.
press_title() {
    local x y width height
    read -r x y width height < <(frame)
    grabX=$((x + width / 2)) grabY=$((y + 8))
    xdotool mousemove "$grabX" "$grabY"
    sleep 0.2
    xdotool mousedown 1
}

# drag_to_left_edge: presses on the title bar and moves in steps to the left edge (the button stays down).
# Relative steps: an absolute move warps the pointer, and a warp is no device motion.
drag_to_left_edge() {
    press_title
    local step
    for step in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.05
        xdotool mousemove_relative -- $((grabX * (step - 1) / 10 - grabX * step / 10)) 20
    done
}

# overlay_over X Y WIDTH HEIGHT: whether one of our windows stands over that rectangle.
overlay_over() {
    xwininfo -root -children | grep -q "(\"quillmar\" \"Quillmar\")  $3x$4+$1+$2 "
}

# cpu_ticks PID: the process's user and system time so far, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --SetPartialStrut true \
    --transparent false
wait_for 5 tray_window
fresh_logo

# Dropped on the left edge, the logo lands in the Left Half. The blue tint, so that the border's colour
# is known; everything else as it comes.
export XDG_CONFIG_HOME=$work/defaults
mkdir -p "$XDG_CONFIG_HOME/quillmar"
printf '{"version":1,"preferences":{"overlayTint":"Blue"}}' >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration"
check "the program starts with its tray icon" start_program defaults
wait_idle # the program's first look at the windows
drag_to_left_edge
read -r hx hy hw hh < <(left_half)
if shown=$(milliseconds_until 5 overlay_over "$hx" "$hy" "$hw" "$hh"); then
    echo "figure: the overlay stands over the Left Half ${shown} ms after the last motion (activation delay 120 ms)"
fi
check "resting on the left edge shows the overlay" test -n "$shown"
sleep 0.2 # drawn
take overlay
read -r lx ly lw lh < <(frame)
orange="255 165 0" ink="48 48 48" blue="0 122 255"
check "the overlay's border is drawn along the Left Half" shows overlay $((hx + 2)) $((hy + hh / 2)) "$blue"
# No compositing manager runs: the inside is cut away, and the logo shows through it.
check "the logo shows inside the overlay" shows overlay $((lx + lw - 20)) $((ly + lh / 2)) "$orange" "$ink"
xdotool mouseup 1
check "the drop places the logo in the Left Half" wait_for 5 in_left_half
take placed
stop_program

# With Control as the drag modifier and no Control held: nothing is shown and nothing is placed.
export XDG_CONFIG_HOME=$work/control
mkdir -p "$XDG_CONFIG_HOME/quillmar"
printf '{"version":1,"preferences":{"dragModifier":"Control","overlayTint":"Blue"}}' >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration"
fresh_logo
check "the program starts with Control as the drag modifier" start_program control
wait_idle
drag_to_left_edge
sleep 0.6 # past the activation delay
take no-modifier
read -r hx hy hw hh < <(left_half)
check "no overlay is shown" not shows no-modifier $((hx + 2)) $((hy + hh / 2)) "$blue"
xdotool mouseup 1
sleep 1 # a placement would have begun at once
check "without Control the logo is not placed" not in_left_half
stop_program

# Figures, without a delay: how soon the dragged window is known once the pointer is past the sensitivity
# distance (the first motion goes straight onto the left edge and the pointer keeps moving there, so the
# overlay shows as soon as the window is identified), then the program's processor time while the
# pointer keeps moving on that edge.
export XDG_CONFIG_HOME=$work/figures
mkdir -p "$XDG_CONFIG_HOME/quillmar"
printf '{"version":1,"preferences":{"activationDelay":0}}' >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration"
fresh_logo
start_program figures
wait_idle
press_title
wiggle=()
for _ in $(seq 1 150); do
    wiggle+=(mousemove_relative 0 1 sleep 0.005 mousemove_relative -- 0 -1 sleep 0.005)
done
read -r hx hy hw hh < <(left_half)
xdotool mousemove_relative -- $((-grabX)) 200 "${wiggle[@]:0:60}" &
mover=$!
if shown=$(milliseconds_until 3 overlay_over "$hx" "$hy" "$hw" "$hh"); then
    echo "figure: identified and shown ${shown} ms after the first motion past the sensitivity distance" \
        "(no delay; motions every 5 ms)"
else
    echo "figure: the dragged window was not identified"
fi
wait "$mover"
ticks=$(cpu_ticks "$quillmar_pid") began=$(date +%s%N)
xdotool "${wiggle[@]}"
ended=$(date +%s%N)
used=$((($(cpu_ticks "$quillmar_pid") - ticks) * 1000 / $(getconf CLK_TCK)))
wall=$(((ended - began) / 1000000))
echo "figure: while dragging, 300 motions in ${wall} ms ($((300 * 1000 / wall))/s): the program used ${used} ms of processor time ($((used * 100 / wall)) %)"
xdotool mouseup 1
stop_program

echo "$passed passed, $failed failed"
((failed == 0))
