#!/usr/bin/env bash
# The user's locale reaches the placement rules of the running program: a rule "ısparta" matches a window
# titled "ISPARTA" for a Turkish user (dotless ı folds with I) and not for an English one. Run through
# scripts/x11-session by ctest.
#
#   locale-session.sh QUILLMAR ARTEFACT_FOLDER
set -uo pipefail
quillmar=$1
artefacts=$2
here=$(dirname "$0")
# shellcheck source=desktop.sh
. "$here/desktop.sh"
need_tools trayer xdotool xterm
open_session locale "$artefacts"

# Two rules for terminals: "ısparta" to the left half, and a control that matches in every locale to the
# right half, so that the program is known to have applied its rules when the first has not acted.
mkdir -p "$XDG_CONFIG_HOME/quillmar"
rule() {
    printf '{"id":"%s","bundle":"XTerm","titleContains":"%s","region":"%s","floating":false,"excluded":false,"enabled":true}' "$@"
}
printf '{"version":1,"preferences":{"rules":[%s,%s]}}' \
    "$(rule 6F0E4F6B-3C3B-4C52-9F6E-4B0B5D0C1A01 "ısparta" "Left Half")" \
    "$(rule 6F0E4F6B-3C3B-4C52-9F6E-4B0B5D0C1A02 "kontrol" "Right Half")" \
    >"$XDG_CONFIG_HOME/quillmar/Quillmar.localConfiguration"

start trayer trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false
wait_for 10 tray_window
start isparta xterm -geometry 60x20+400+300 -T ISPARTA
start kontrol xterm -geometry 60x20+100+300 -T KONTROL
wait_for 10 xdotool search --name "^ISPARTA\$"
wait_for 10 xdotool search --name "^KONTROL\$"

window() { window_named "$1"; }
right_of_middle() { [ "$(frame_x "$1")" -ge 400 ]; }
moved_back() { [ "$(frame_x "$1")" -gt 20 ] && [ "$(frame_x "$1")" -lt 400 ]; }

# run_as LOCALE: the program with only that locale in its environment, until its rules have acted.
run_as() {
    start "quillmar-$1" env -u LC_ALL -u LC_COLLATE LANG="$1" "$quillmar"
    quillmar_pid=$last
    wait_for 10 has_tray_icon
    check "$1: the control rule acts" wait_for 10 right_of_middle KONTROL
}
# stop_program: ends the running program and puts both terminals back where they started.
stop_program() {
    kill -TERM "$quillmar_pid"
    wait "$quillmar_pid"
    xdotool windowmove "$(window ISPARTA)" 400 300
    xdotool windowmove "$(window KONTROL)" 100 300
    wait_for 5 moved_back KONTROL
}

run_as tr_TR.UTF-8
check "tr_TR.UTF-8: \"ısparta\" matches \"ISPARTA\"" wait_for 10 at_left_edge ISPARTA
screenshot "$artefacts/turkish.png"
stop_program

run_as en_US.UTF-8
check "en_US.UTF-8: \"ısparta\" does not match \"ISPARTA\"" eval '! at_left_edge ISPARTA'
screenshot "$artefacts/english.png"
stop_program

echo "$passed passed, $failed failed"
((failed == 0))
