#!/usr/bin/env bash
# What a process of the same user can make the running program hold through its instance socket:
# resident memory after 200 MB sent without an end of line, and descriptors held while 1,100 idle
# connections are open. Runs inside scripts/x11-session; not part of the tests.
#
#   scripts/x11-session bench/instance-socket.sh QUILLMAR [QUILLMAR...]
#
# Each build is measured in turn on the same session (e.g. a build of an older commit, then this one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v python3 >/dev/null; then
    echo "instance-socket: python3 drives the peers; install it (apt-get install python3)" >&2
    exit 1
fi
# shellcheck source=../tests/program/x11/desktop.sh
. "$root/tests/program/x11/desktop.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmar-socket.XXXXXX")
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'stop_started; rm -rf "$work"' EXIT
socket=$XDG_RUNTIME_DIR/quillmar-${DISPLAY//\//_}.socket

rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
sockets() { find "/proc/$1/fd" -lname 'socket:*' 2>/dev/null | wc -l; }

for quillmar in "$@"; do
    started=()
    # With the usual soft limit of a desktop session, so that running out of descriptors shows.
    start quillmar bash -c 'ulimit -Sn 1024 && exec "$0"' "$quillmar"
    pid=$last
    wait_for 20 test -S "$socket" || { echo "instance-socket: $quillmar made no socket" >&2 && exit 1; }
    sleep 3
    before_rss=$(rss "$pid") before_sockets=$(sockets "$pid")

    # 200 MB without an end of line, as fast as the program takes them; the peer stops when dropped and
    # keeps its end open a while, so what the program holds for it is still held when read.
    python3 - "$socket" "$work/sent" <<'EOF' &
import socket, sys, time
peer = socket.socket(socket.AF_UNIX)
peer.connect(sys.argv[1])
block = b"x" * (1 << 20)
sent = 0
try:
    while sent < 200 << 20:
        sent += peer.send(block)
except OSError:
    pass
open(sys.argv[2], "w").write(f"{sent / (1 << 20):.1f}")
time.sleep(4)
EOF
    flooder=$!
    wait_for 120 test -s "$work/sent"
    sleep 1
    flood_rss=$(rss "$pid") sent=$(cat "$work/sent")
    rm -f "$work/sent"
    wait "$flooder" || true

    # 1,100 idle connections held open by one peer for 3 s; the program's descriptors counted meanwhile.
    python3 - "$socket" "$pid" <<'EOF' &
import socket, sys, time
peers = []
for _ in range(1100):
    try:
        p = socket.socket(socket.AF_UNIX)
        p.connect(sys.argv[1])
        peers.append(p)
    except OSError as error:
        print(f"  connect failed after {len(peers)}: {error}")
        break
time.sleep(3)
EOF
    holder=$!
    # The most held at once, sampled while the peer holds its end open.
    held=0
    while kill -0 "$holder" 2>/dev/null; do
        now=$(($(sockets "$pid") - before_sockets))
        ((now <= held)) || held=$now
        sleep 0.05
    done
    wait "$holder" || true
    alive=yes
    kill -0 "$pid" 2>/dev/null || alive="no ($(tail -1 "$work/quillmar.log"))"
    echo "$quillmar:"
    echo "  resident memory: $before_rss MB at idle, $flood_rss MB once a peer sent $sent MB (of 200) on the socket"
    echo "  most descriptors held at once for 1,100 idle connections: $held; still running: $alive"
    stop_started
done
