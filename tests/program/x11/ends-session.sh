#!/usr/bin/env bash
# How the program ends when it cannot start or its desktop changes under it: run through
# scripts/x11-session by ctest, on the tests' sanitizer build, where a leak or another report at exit
# fails the check that ends it.
#
#   ends-session.sh QUILLMAR ARTEFACT_FOLDER
set -uo pipefail
quillmar=$1
artefacts=$2
here=$(dirname "$0")
root=$(cd "$here/../../.." && pwd)
# The tests' suppressions when ctest runs without scripts/test's environment.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/leak-suppressions.txt}
# shellcheck source=desktop.sh
. "$here/desktop.sh"
need_tools xrandr xlogo xkill xwininfo
open_session ends "$artefacts"

# clean LOG: no sanitizer spoke in the program's output.
clean() {
    ! grep -q 'Sanitizer' "$1"
}

# refused NAME PATTERN ENVIRONMENT...: the program refuses to start in that environment, exits 1 and
# says what to set.
refused() {
    local name=$1 pattern=$2
    shift 2
    env "$@" "$quillmar" >"$work/$name.log" 2>&1
    local status=$?
    [ "$status" -eq 1 ] && grep -q -- "$pattern" "$work/$name.log" && ! grep -q 'Name error' "$work/$name.log" &&
        clean "$work/$name.log"
}
check "without HOME and XDG_CONFIG_HOME it says to set HOME" \
    refused no-home "set HOME" -u HOME -u XDG_CONFIG_HOME
long=$work/$(printf 'r%.0s' $(seq 1 100))
mkdir -m 700 "$long"
check "with a runtime folder too long for a socket it says to set a shorter one" \
    refused long-runtime "set XDG_RUNTIME_DIR to a shorter folder" XDG_RUNTIME_DIR="$long"

# Four windows tiled automatically; the screen split into two monitors while the program runs, then
# the program ends by SIGTERM.
mkdir -p "$XDG_CONFIG_HOME/quillmar"
echo '{"version":1,"preferences":{"startTiling":true}}' >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration"
for i in 1 2 3 4; do
    start "xlogo$i" xlogo -geometry "300x200+$((i * 150))+$((i * 100))"
done
wait_for 10 test "$(xdotool search --class xlogo | wc -l)" -ge 4
start quillmar "$quillmar"
quillmar_pid=$last
# The settings window opens at start without a tray host: the program is up.
wait_for 20 settings_window
# Setting monitors sends no RandR event; making the output primary does.
xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen &&
    xrandr --setmonitor '*RIGHT' 960/254x1080/286+960+0 none &&
    xrandr --output screen --primary
wait_idle # the program has rearranged the windows for the two monitors
kill -TERM "$quillmar_pid"
wait "$quillmar_pid"
status=$?
check "SIGTERM after a live split ends it with status 0 and nothing to report" \
    eval "[ $status -eq 0 ] && clean '$work/quillmar.log'"
xrandr --delmonitor LEFT
xrandr --delmonitor RIGHT
xrandr --output screen --primary

# The event connection (the one holding the hot keys, with its own 1x1 window) closed by the server:
# the program ends by itself through the normal quit, with status 1 and a line that says why.
start quillmar-killed "$quillmar"
quillmar_pid=$last
wait_for 20 settings_window
own=$(xwininfo -root -tree | awk '/ 1x1\+-10\+-10 / {print $1; exit}')
xkill -id "$own" >/dev/null
ended=yes
wait_for 10 test ! -e "/proc/$quillmar_pid/status" || ended=no
kill -TERM "$quillmar_pid" 2>/dev/null
wait "$quillmar_pid"
status=$?
check "killing its event connection ends it with status 1, saying why, and nothing to report" \
    eval "[ $ended = yes ] && [ $status -eq 1 ] && grep -q 'connection to the X server' '$work/quillmar-killed.log' &&
        clean '$work/quillmar-killed.log'"

echo "$passed passed, $failed failed"
((failed == 0))
