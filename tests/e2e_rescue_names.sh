#!/usr/bin/env bash
# The real program in tmux: rescue files never replace one another.
# - A crash (SEGV) after RESCUE.KVN was taken since the last key wait puts
#   the rescue in RESCUE2.KVN and leaves RESCUE.KVN as it was.
# - Three sessions in one folder ended by TERM at the same moment leave three
#   rescue files, one design each.
# - The next start names the newest rescue file on its status line.
# Usage: e2e_rescue_names.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session rescuenames
RUN="$WORK/run"

# korvane FILE in window NAME of the session; the pane reports the status.
start_in() {
    local window=$1 file=$2
    local command="cd '$RUN' && TERM=xterm-256color '$BUILD/korvane' $file; \
        echo \"EXITED \$?\"; sleep 60"
    if "${TM[@]}" has-session -t main 2>/dev/null; then
        "${TM[@]}" new-window -d -t main -n "$window" "$command"
    else
        "${TM[@]}" new-session -d -s main -n "$window" -x 80 -y 25 "$command"
    fi
}
pane_text() { "${TM[@]}" capture-pane -p -J -t "main:$1"; }
# Waits (up to 10 s) until window shows text.
wait_in() {
    local i
    for ((i = 0; i < 100; i++)); do
        pane_text "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    fail "window $1 does not show '$2'"
    pane_text "$1" | sed 's/^/    | /'
    return 1
}
pid_in() {
    local shell
    shell=$("${TM[@]}" display -p -t "main:$1" '#{pane_pid}')
    pgrep -P "$shell" -x korvane
}
# The design part of a design file (from its element count on).
design_of() { sed -n '10,$p' "$1"; }

# ---- A crash after the name was taken by someone else ----
start_in crash REF144.KVN
wait_in crash "Open, Save, or Print a file"
printf 'a design saved by someone else\r\n' >"$RUN/RESCUE.KVN"
kill -SEGV "$(pid_in crash)"
wait_in crash "EXITED 139"
wait_in crash "saved in $RUN/RESCUE2.KVN"
[ "$(cat "$RUN/RESCUE.KVN")" = $'a design saved by someone else\r' ] ||
    fail "the crash replaced RESCUE.KVN"
cmp -s <(design_of "$RUN/RESCUE2.KVN") <(design_of "$SOURCE/run/REF144.KVN") ||
    fail "RESCUE2.KVN does not hold the design"
"${TM[@]}" kill-window -t main:crash
rm -f "$RUN"/RESCUE*.KVN

# ---- Three sessions ended at once ----
designs="REF144.KVN YAGI6M2.KVN BEAM20M.KVN"
for design in $designs; do
    start_in "${design%.KVN}" "$design"
done
pids=""
for design in $designs; do
    wait_in "${design%.KVN}" "Open, Save, or Print a file"
    pids="$pids $(pid_in "${design%.KVN}")"
done
kill -TERM $pids
for design in $designs; do
    wait_in "${design%.KVN}" "EXITED 143"
done
count=$(ls "$RUN"/RESCUE*.KVN 2>/dev/null | wc -l)
[ "$count" -eq 3 ] || fail "three sessions left $count rescue files"
for design in $designs; do
    found=0
    for rescue in "$RUN"/RESCUE*.KVN; do
        cmp -s <(design_of "$rescue") <(design_of "$SOURCE/run/$design") && found=1
    done
    [ "$found" -eq 1 ] || fail "the design of $design was lost"
done

# ---- The next start names them ----
start_in again ""
wait_in again "3 RESCUED DESIGNS FOUND, THE NEWEST RESCUE"

if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures"
    exit 1
fi
echo "PASS"
