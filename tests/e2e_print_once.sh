#!/usr/bin/env bash
# The real program in tmux: an end signal that arrives while the printer
# command has the report rescues the design and ends the program, and the
# command is started once, not a second time by the closing on the way out.
# Usage: e2e_print_once.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session printonce
RUN="$WORK/run"

# The printer command: notes each start, waits until it is let go, then
# keeps the job in a file of its own.
cat >"$WORK/lp.sh" <<EOF
echo started >>'$WORK/starts'
while [ ! -e '$WORK/go' ]; do sleep 0.05; done
cat >'$WORK/job.'\$\$
EOF

command="clear; cd '$RUN' && KORVANE_PRINTER='|sh $WORK/lp.sh' TERM=xterm-256color \
    '$BUILD/korvane' REF144.KVN; echo \"EXITED \$?\"; sleep 60"
"${TM[@]}" new-session -d -s main -x 80 -y 25 "$command"
expect_screen "KORVANE  version 4.1" "start"
expect_screen "REF144.KVN" "the design opened"

# Waits (up to 10 s) until the command has been started n times.
wait_starts() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(wc -l <"$WORK/starts" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

keys F
expect_screen "Open a file" "File menu"
keys P
wait_starts 1 || fail "the printer command was not started"
shell=$("${TM[@]}" display -p -t main '#{pane_pid}')
pid=$(pgrep -P "$shell" -x korvane)
kill -TERM "$pid"
# The end: either the program is gone, or (the fault) it has started the
# command again and waits for it.
for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    [ "$(wc -l <"$WORK/starts")" -ge 2 ] && break
    sleep 0.1
done
touch "$WORK/go"
expect_screen "EXITED 143" "ended by SIGTERM"
expect_screen "the design in memory was saved in" "rescued"
[ -f "$RUN/RESCUE.KVN" ] || fail "no rescue file"
starts=$(wc -l <"$WORK/starts")
[ "$starts" -eq 1 ] || fail "the printer command was started $starts times"
# The command that was started gets the report whole.
for ((i = 0; i < 100; i++)); do
    job=$(ls "$WORK"/job.* 2>/dev/null | head -n 1)
    [ -n "$job" ] && grep -q "FRONT-TO-BACK RATIO" "$job" && break
    sleep 0.1
done
[ -n "$job" ] && grep -q "FRONT-TO-BACK RATIO" "$job" || fail "the job did not reach the command"

if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures"
    exit 1
fi
echo "PASS"
