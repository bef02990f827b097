#!/usr/bin/env bash
# Whether a change being saved survives the loss of Qt's own X connection (`xkill` on the settings
# window, after which Qt ends the process itself). Each run starts the program over a large settings
# record without a tray host (so the settings window opens at start), adds an application to the excluded
# ones by keys, and kills the settings window's connection 50 ms later (QUILLMAR_KILL_AFTER, in seconds),
# while that change is being written.
# A save is kept when the file afterwards holds the change, whole, and no temporary file is left.
#
#   scripts/x11-session bench/settings-lost-connection.sh QUILLMAR [RUNS]     RUNS default 16
#
# QUILLMAR_NO_KILL=1 is the control: the same change, then a normal quit.
set -uo pipefail

quillmar=$1
runs=${2:-16}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${QUILLMAR_X11_SESSION:-}" ] || [ "${QUILLMAR_X11_SESSION}" != "${DISPLAY:-}" ]; then
    echo "run this through scripts/x11-session" >&2
    exit 2
fi
# shellcheck source=../tests/program/x11/desktop.sh
. "$root/tests/program/x11/desktop.sh"
need_tools xdotool xkill python3
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/leak-suppressions.txt}

kept=0 torn=0 lost=0 leftovers=0
for ((run = 1; run <= runs; run++)); do
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-lost-save.XXXXXX")
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_CONFIG_HOME/quillmar" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    settings=$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration
    # Large enough that writing it takes a while.
    python3 - >"$settings" <<'EOF'
import json
rules = [{"id": "00000000-0000-0000-0000-%012d" % (i + 1), "bundle": "org.example.App%d" % (i % 50),
          "titleContains": "Document %d" % i, "region": "Left Half", "floating": False,
          "excluded": False, "enabled": True} for i in range(20000)]
print(json.dumps({"version": 1, "preferences": {"rules": rules}}, separators=(",", ":")))
EOF
    started=()
    start quillmar "$quillmar"
    pid=$last
    if ! wait_for 60 settings_window; then
        echo "run $run: the settings window did not open" >&2
        stop_started
        rm -rf "$work"
        continue
    fi
    window=$(settings_window)
    xdotool windowactivate --sync "$window" 2>/dev/null
    wait_idle 30
    # Applications, then past its list to the identifier field, "x", and its "Add" pressed.
    xdotool key Home a && wait_idle 30
    xdotool key Tab Tab && wait_idle 30
    xdotool key x && wait_idle 30
    xdotool key Tab && wait_idle 30
    xdotool key space
    if [ -n "${QUILLMAR_NO_KILL:-}" ]; then
        sleep 3 && kill -TERM "$pid" # the control: the same change, and a normal quit
    else
        # Time for the key to be read and the change handed to the writer, which then encodes and writes
        # the large record for a few hundred milliseconds more.
        sleep "${QUILLMAR_KILL_AFTER:-0.05}"
        xkill -id "$window" >/dev/null 2>&1
    fi
    wait_for 30 test ! -e "/proc/$pid/status"
    stop_started
    verdict=$(python3 - "$settings" <<'EOF'
import json, sys
try:
    with open(sys.argv[1]) as f:
        record = json.load(f)
except Exception:
    print("torn")
    sys.exit()
print("kept" if record.get("preferences", {}).get("excluded") == ["x"] else "lost")
EOF
)
    left=$(find "$XDG_CONFIG_HOME/quillmar" -name '.*.saving-*' | wc -l)
    case $verdict in
    kept) kept=$((kept + 1)) ;;
    torn) torn=$((torn + 1)) ;;
    *) lost=$((lost + 1)) ;;
    esac
    ((left == 0)) || leftovers=$((leftovers + 1))
    echo "run $run: $verdict, temporary files left: $left, $(grep -c 'X11 connection broke' "$work/quillmar.log") line(s) from Qt," \
        "$(grep -c 'Sanitizer' "$work/quillmar.log") sanitizer report(s)"
    rm -rf "$work"
done
echo "saves kept: $kept of $runs (lost $lost, torn $torn); runs that left a temporary file: $leftovers"
