#!/usr/bin/env bash
# Whether the program stays one instance when starts race, and whether a later start is answered while
# another process of the user floods the instance socket. Runs inside scripts/x11-session; not part of
# the tests.
#
#   scripts/x11-session bench/instance-races.sh [--rounds N] QUILLMAR [QUILLMAR...]
#
# Races: in each round, six starts released at once with the same fresh folders (HOME, XDG_CONFIG_HOME,
# XDG_RUNTIME_DIR), as a session that starts the program twice would; once the starts that reach another
# have ended, the instances still running are counted. Flood: one instance, then a peer that opens
# connections as fast as they are taken (half send nothing, half a line that is no request, 64 held at
# once); five later starts in turn, each answered when it exits 0.
#
# Each build is measured in turn on the same session (e.g. a build of an older commit, then this one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=30
if [ "${1:-}" = --rounds ]; then
    rounds=$2
    shift 2
fi
if (($# == 0)); then
    echo "usage: $0 [--rounds N] QUILLMAR [QUILLMAR...]" >&2
    exit 2
fi
if ! command -v python3 >/dev/null; then
    echo "instance-races: python3 drives the flood; install it (apt-get install python3)" >&2
    exit 1
fi
# shellcheck source=../tests/program/x11/desktop.sh
. "$root/tests/program/x11/desktop.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-races.XXXXXX")
trap 'stop_started; rm -rf "$work"' EXIT
starts=6

# fresh_folders NAME: a user's folders of their own for what follows.
fresh_folders() {
    export HOME=$work/$1/home XDG_CONFIG_HOME=$work/$1/home/.config XDG_RUNTIME_DIR=$work/$1/runtime
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}

alive_among() {
    local pid count=0
    for pid in "$@"; do
        ! kill -0 "$pid" 2>/dev/null || count=$((count + 1))
    done
    echo "$count"
}

at_most_one_alive() {
    [ "$(alive_among "$@")" -le 1 ]
}

# race QUILLMAR ROUND: six starts at once; prints the instances left running, then each start's exit
# status and last line ("running" for those left).
race() {
    local quillmar=$1 round=$2 gate pids=() pid i
    fresh_folders "race-$round"
    gate=$work/race-$round/gate
    mkfifo "$gate"
    for ((i = 1; i <= starts; i++)); do
        # Each waits at the gate with its folders set, then becomes the program.
        bash -c 'read -r _ <"$0" || true; exec "$1"' "$gate" "$quillmar" >"$work/race-$round/start-$i.log" 2>&1 &
        pids+=($!)
    done
    sleep 1 # all six wait in the gate's open
    : >"$gate"
    # The starts that reach another end within their deadlines (a few seconds); instances stay.
    wait_for 30 at_most_one_alive "${pids[@]}" || sleep 8
    alive_among "${pids[@]}"
    for ((i = 0; i < starts; i++)); do
        pid=${pids[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            echo "running"
            kill -TERM "$pid"
            wait "$pid" 2>/dev/null || true
        else
            local status=0
            wait "$pid" || status=$?
            echo "$status $(grep -m1 '^quillmar:' "$work/race-$round/start-$((i + 1)).log" || true)"
        fi
    done
}

# flood QUILLMAR: prints how many of five later starts were answered under a flood.
flood() {
    local quillmar=$1 instance flooder answered=0 i
    fresh_folders flood
    "$quillmar" >"$work/flood/instance.log" 2>&1 &
    instance=$!
    wait_idle 30 || { echo "instance-races: $quillmar did not become idle" >&2 && return 1; }
    python3 - "$XDG_RUNTIME_DIR/quillmar-${DISPLAY//\//_}.socket" <<'EOF' &
import collections, socket, sys
held = collections.deque()
n = 0
while True:
    n += 1
    try:
        peer = socket.socket(socket.AF_UNIX)
        peer.connect(sys.argv[1])
        if n % 2:
            peer.send(b"garbage\n")
        held.append(peer)
    except OSError:
        peer.close()
    if len(held) > 64:
        held.popleft().close()
EOF
    flooder=$!
    sleep 1
    for i in 1 2 3 4 5; do
        if "$quillmar" >"$work/flood/start-$i.log" 2>&1; then
            answered=$((answered + 1))
        else
            echo "  start $i: $(grep -m1 '^quillmar:' "$work/flood/start-$i.log" || tail -1 "$work/flood/start-$i.log")" >&2
        fi
    done
    kill "$flooder"
    wait "$flooder" 2>/dev/null || true
    kill -TERM "$instance"
    wait "$instance" 2>/dev/null || true
    echo "$answered"
}

for quillmar in "$@"; do
    rm -rf "${work:?}"/race-* "$work/flood"
    one=0 more=0 none=0 survivors=0
    : >"$work/outcomes"
    for ((round = 1; round <= rounds; round++)); do
        race "$quillmar" "$round" >"$work/round"
        left=$(head -1 "$work/round")
        tail -n +2 "$work/round" >>"$work/outcomes"
        survivors=$((survivors + left))
        case "$left" in
        0) none=$((none + 1)) ;;
        1) one=$((one + 1)) ;;
        *)
            more=$((more + 1))
            echo "  round $round: $left instances running" >&2
            ;;
        esac
    done
    answered=$(flood "$quillmar")
    echo "$quillmar:"
    echo "  $rounds rounds of $starts racing starts: $survivors instances left running;" \
        "rounds with one $one, with two or more $more, with none $none"
    echo "  how the other starts ended (count, exit status, first line):"
    grep -v '^running$' "$work/outcomes" | sort | uniq -c | sed 's/^/   /'
    echo "  later starts answered under a socket flood: $answered of 5"
done
