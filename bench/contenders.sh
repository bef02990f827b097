#!/usr/bin/env bash
# Quillmar beside what a user would compare it with, on one private X session (Xvfb, openbox, trayer),
# in interleaved rounds so that both sides see the same machine; each figure is a median with its
# spread (lowest–highest), ratios taken per round. Run by scripts/bench; not part of the tests.
#
#   scripts/x11-session bench/contenders.sh QUILLMAR TRAY_TIMER MINIMAL_TRAY AWAIT_MAP AWAIT_MOVE
#
# - start to tray icon embedded, and resident memory at idle among CONTENDER_WINDOWS windows: against
#   the least Qt 6 tray program (bench/MinimalTray.cpp, built against the same Qt);
# - the window switcher's panel shown after Alt+Tab, against `rofi -show window` mapping its window,
#   among each count of windows in CONTENDER_SWITCHER_WINDOWS;
# - a snap (Ctrl+Alt+Left) to the window at the left edge, against xbindkeys running
#   `wmctrl -r :ACTIVE: -e ...` on a key of its own;
# - the processor time a window retitling itself costs, among CONTENDER_TITLE_WINDOWS windows, against
#   `xprop -spy` following the same window's title: the least any client that follows a title pays.
#
# Environment: CONTENDER_COMPARE (more quillmar builds for the start section, e.g. an older commit's),
# CONTENDER_ROUNDS (default 7), CONTENDER_WINDOWS (default 50), CONTENDER_SWITCHER_WINDOWS
# (default "10 50 200"), CONTENDER_TITLE_WINDOWS (default 200), CONTENDER_SECTIONS (default
# "start switcher snap title").
set -euo pipefail
quillmar=$1 timer=$2 minimal=$3 await_map=$4 await_move=$5
rounds=${CONTENDER_ROUNDS:-7}
windows=${CONTENDER_WINDOWS:-50}
switcher_counts=${CONTENDER_SWITCHER_WINDOWS:-10 50 200}
title_windows=${CONTENDER_TITLE_WINDOWS:-200}
compared=${CONTENDER_COMPARE:-}
sections=" ${CONTENDER_SECTIONS:-start switcher snap title} "
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=../tests/program/x11/desktop.sh
. "$root/tests/program/x11/desktop.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-contenders.XXXXXX")
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'stop_started; rm -rf "$work"' EXIT

# summary NAME UNIT VALUE...: median and spread of the values.
summary() {
    local name=$1 unit=$2
    shift 2
    printf '%s\n' "$@" | sort -g | awk -v name="$name" -v unit="$unit" '{v[NR] = $1}
        END {printf "  %-44s median %8.2f%s  (%.2f–%.2f, %d rounds)\n", name, v[int((NR + 1) / 2)], unit, v[1], v[NR], NR}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
now_ns() { date +%s%N; }
# ends PID: stops a program started by the timer (not our child) and waits until it is gone.
ends() {
    kill -TERM "$1" 2>/dev/null || true
    wait_for 10 test ! -e "/proc/$1" || { echo "contenders: pid $1 did not end" >&2 && exit 1; }
}
# at_least COUNT: whether that many xlogo windows are there, counted afresh at each call.
at_least() { [ "$(xdotool search --class xlogo 2>/dev/null | wc -l)" -ge "$1" ]; }
# cpu_ms PID: the processor time of all the process's threads in milliseconds, from the scheduler's own
# count (finer than the clock ticks of /proc/PID/stat).
cpu_ms() { awk '/^se.sum_exec_runtime/ {s += $3} END {printf "%.3f", s}' /proc/"$1"/task/*/sched; }
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
libraries() { awk '$6 ~ /\.so/ {print $6}' "/proc/$1/maps" | sort -u | wc -l; }

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 10 tray_window
tray=$(tray_window)

# timed PROGRAM: starts it to its tray icon; prints "MILLISECONDS PROCESSOR_MILLISECONDS PID".
timed() {
    "$timer" "$tray" "$1" >"$work/timer.out" 2>"$work/timer.err" || {
        cat "$work/timer.err" >&2
        exit 1
    }
    echo "$(sed -n 's/^embedded_ms //p' "$work/timer.out") $(sed -n 's/^embedded_cpu_ms //p' "$work/timer.out")" \
        "$(sed -n 's/^pid //p' "$work/timer.out")"
}

# start_section: each program started to its tray icon in turn, the order rotated every round so that
# none always meets warmer caches; then its memory 3 s after start. Ratios against the minimal program,
# per round.
start_section() {
    echo "== start to tray icon embedded, then memory at idle among $windows windows"
    local colours=(tomato gold skyblue palegreen plum orange khaki salmon turquoise wheat) i round k n
    for ((i = 0; i < windows; i++)); do
        start "xlogo$i" xlogo -bg "${colours[i % ${#colours[@]}]}" \
            -geometry "200x150+$((40 + (i % 10) * 180))+$((60 + (i / 10 % 5) * 190))"
    done
    wait_for 30 at_least "$windows"
    local more=() programs
    read -ra more <<<"$compared"
    programs=("$minimal" "$quillmar" "${more[@]}")
    n=${#programs[@]}
    local -A ms cpu rss ms_ratio cpu_ratio rss_ratio libs
    for ((round = 0; round < rounds; round++)); do
        for ((k = 0; k < n; k++)); do
            i=$(((k + round) % n))
            read -r time processor pid < <(timed "${programs[i]}")
            sleep 3
            ms[$i]+=" $time" cpu[$i]+=" $processor" rss[$i]+=" $(rss "$pid")" libs[$i]=$(libraries "$pid")
            ends "$pid"
            wait_for 10 test -z "$(tray_icons_of "$(basename "${programs[i]}")")"
        done
        for ((i = 1; i < n; i++)); do
            ms_ratio[$i]+=" $(ratio "${ms[$i]##* }" "${ms[0]##* }")"
            cpu_ratio[$i]+=" $(ratio "${cpu[$i]##* }" "${cpu[0]##* }")"
            rss_ratio[$i]+=" $(ratio "${rss[$i]##* }" "${rss[0]##* }")"
        done
    done
    for ((i = 0; i < n; i++)); do
        echo "  ${programs[i]} (${libs[$i]} shared libraries mapped)"
        # shellcheck disable=SC2086 # the lists split into values
        summary "start to icon" " ms" ${ms[$i]}
        # shellcheck disable=SC2086
        ((i == 0)) || summary "ratio to the minimal program (goal 1.2 at most)" "×" ${ms_ratio[$i]}
        # shellcheck disable=SC2086
        summary "processor time of its threads until then" " ms" ${cpu[$i]}
        # shellcheck disable=SC2086
        ((i == 0)) || summary "ratio to the minimal program" "×" ${cpu_ratio[$i]}
        # shellcheck disable=SC2086
        summary "resident memory 3 s after start" " MB" ${rss[$i]}
        # shellcheck disable=SC2086
        ((i == 0)) || summary "ratio to the minimal program" "×" ${rss_ratio[$i]}
    done
    for ((i = 0; i < windows; i++)); do kill "${started[i + 1]}" 2>/dev/null || true; done
    wait_for 10 eval '! at_least 1' || true
}
[[ $sections != *" start "* ]] || start_section

# map_after COMMAND...: milliseconds from just before the command to the next override-redirect map.
map_after() {
    local begin line watcher
    "$await_map" 10 >"$work/map.out" 2>&1 &
    watcher=$!
    wait_for 5 grep -q ready "$work/map.out"
    begin=$(now_ns)
    "$@"
    wait "$watcher" || return 1
    line=$(tail -1 "$work/map.out")
    awk -v a="$begin" -v b="${line##* }" 'BEGIN {printf "%.2f", (b - a) / 1e6}'
}

# rofi_shown: starts rofi, its pid left in $work/rofi.pid (map_after runs in a subshell).
rofi_shown() {
    rofi -show window >/dev/null 2>&1 &
    echo $! >"$work/rofi.pid"
}

# open_windows COUNT: xlogo windows laid out in a grid until there are COUNT of them.
shown=0
open_windows() {
    while ((shown < $1)); do
        start "window$shown" xlogo -geometry "160x120+$((shown % 12 * 150))+$((40 + shown / 12 % 8 * 120))"
        shown=$((shown + 1))
    done
    wait_for 60 at_least "$1"
    sleep 1
}

switcher_section() {
    echo "== window switcher after Alt+Tab, against rofi -show window"
    if ! command -v rofi >/dev/null; then
        echo "  skipped: rofi is missing (apt-get install rofi)"
        return
    fi
    local count round q r ratios rofi_pid shown_q shown_r
    for count in $switcher_counts; do
        open_windows "$count"
        q=() r=() ratios=()
        for ((round = 1; round <= rounds; round++)); do
            xdotool keydown alt
            shown_q=$(map_after xdotool key Tab) || shown_q=""
            xdotool keyup alt
            sleep 0.5
            shown_r=$(map_after rofi_shown) || shown_r=""
            rofi_pid=$(cat "$work/rofi.pid")
            kill "$rofi_pid" 2>/dev/null || true
            wait_for 5 test ! -e "/proc/$rofi_pid" || true
            sleep 0.5
            if [ -z "$shown_q" ] || [ -z "$shown_r" ]; then
                echo "  round $round: a panel was not shown within 10 s (quillmar '$shown_q', rofi '$shown_r')"
                continue
            fi
            q+=("$shown_q") r+=("$shown_r") ratios+=("$(ratio "$shown_q" "$shown_r")")
        done
        summary "$count windows: quillmar switcher shown" " ms" "${q[@]}"
        summary "$count windows: rofi shown" " ms" "${r[@]}"
        summary "$count windows: ratio" "×" "${ratios[@]}"
    done
}

# snapped_after WINDOW KEYS: milliseconds from just before the key to the window at the left edge.
snapped_after() {
    xdotool windowmove "$1" 500 300
    xdotool windowactivate --sync "$1"
    sleep 0.3
    local begin watcher
    "$await_move" "$1" 20 5 >"$work/move.out" 2>&1 &
    watcher=$!
    wait_for 5 grep -q ready "$work/move.out"
    begin=$(now_ns)
    xdotool key "$2"
    wait "$watcher" || return 1
    awk -v a="$begin" -v b="$(tail -1 "$work/move.out")" 'BEGIN {printf "%.2f", (b - a) / 1e6}'
}

snap_section() {
    echo "== a snap to the left half, against xbindkeys + wmctrl -e"
    if ! command -v xbindkeys >/dev/null || ! command -v wmctrl >/dev/null; then
        echo "  skipped: xbindkeys or wmctrl is missing (apt-get install xbindkeys wmctrl)"
        return
    fi
    start target xlogo -geometry 400x300+500+300 -title "Contender Target"
    wait_for 10 xdotool search --name "^Contender Target\$"
    local target round q=() x=() ratios=() snap_q snap_x
    target=$(xdotool search --name "^Contender Target\$" | head -1)
    printf '"wmctrl -r :ACTIVE: -e 0,0,0,960,1080"\n  Control+Shift + Left\n' >"$work/xbindkeysrc"
    start xbindkeys xbindkeys -n -f "$work/xbindkeysrc"
    sleep 1
    for ((round = 1; round <= rounds; round++)); do
        snap_q=$(snapped_after "$target" ctrl+alt+Left) || snap_q=""
        snap_x=$(snapped_after "$target" ctrl+shift+Left) || snap_x=""
        if [ -z "$snap_q" ] || [ -z "$snap_x" ]; then
            echo "  round $round: a snap did not arrive within 5 s (quillmar '$snap_q', xbindkeys '$snap_x')"
            continue
        fi
        q+=("$snap_q") x+=("$snap_x") ratios+=("$(ratio "$snap_q" "$snap_x")")
    done
    summary "quillmar snap" " ms" "${q[@]}"
    summary "xbindkeys + wmctrl -e" " ms" "${x[@]}"
    summary "ratio" "×" "${ratios[@]}"
}

# per_change IDLE_FROM IDLE_TO BUSY_TO T0 T1 T2: milliseconds per change of 45 made between T1 and T2,
# less the idle rate seen between T0 and T1 (processor times in ms, instants in ns).
per_change() {
    awk -v i0="$1" -v i1="$2" -v c2="$3" -v t0="$4" -v t1="$5" -v t2="$6" \
        'BEGIN {idle = (i1 - i0) / (t1 - t0); printf "%.3f", ((c2 - i1) - idle * (t2 - t1)) / 45}'
}

# title_section: 45 title changes about nine a second per round; each program's processor time per change
# beyond its own idle rate, measured just before.
title_section() {
    echo "== a window retitling itself among $title_windows windows, against xprop -spy on its title"
    if [ ! -r "/proc/$quillmar_pid/sched" ]; then
        echo "  skipped: the kernel keeps no scheduler statistics (/proc/PID/sched)"
        return
    fi
    open_windows "$title_windows"
    start retitled xlogo -geometry 160x120+1700+900 -title "Retitled"
    wait_for 10 window_named Retitled
    local w spy round i q=() x=() ratios=() q0 x0 t0 q1 x1 t1 q2 x2 t2 per_q per_x
    w=$(window_named Retitled)
    start spy xprop -spy -id "$w" WM_NAME
    spy=$last
    sleep 2
    for ((round = 1; round <= rounds; round++)); do
        q0=$(cpu_ms "$quillmar_pid") x0=$(cpu_ms "$spy") t0=$(now_ns)
        sleep 2
        q1=$(cpu_ms "$quillmar_pid") x1=$(cpu_ms "$spy") t1=$(now_ns)
        for ((i = 1; i <= 45; i++)); do
            xdotool set_window --name "Progress $round.$i%" "$w"
            sleep 0.111
        done
        sleep 0.6
        q2=$(cpu_ms "$quillmar_pid") x2=$(cpu_ms "$spy") t2=$(now_ns)
        per_q=$(per_change "$q0" "$q1" "$q2" "$t0" "$t1" "$t2")
        per_x=$(per_change "$x0" "$x1" "$x2" "$t0" "$t1" "$t2")
        q+=("$per_q") x+=("$per_x") ratios+=("$(ratio "$per_q" "$per_x")")
    done
    summary "quillmar per title change" " ms" "${q[@]}"
    summary "xprop -spy per title change" " ms" "${x[@]}"
    summary "ratio" "×" "${ratios[@]}"
}

if [[ $sections == *" switcher "* || $sections == *" snap "* || $sections == *" title "* ]]; then
    # One Quillmar, started by the timer, serves the key-driven figures.
    read -r _ _ quillmar_pid < <(timed "$quillmar")
    sleep 2
    [[ $sections != *" switcher "* ]] || switcher_section
    [[ $sections != *" snap "* ]] || snap_section
    [[ $sections != *" title "* ]] || title_section
    ends "$quillmar_pid"
fi
