#!/usr/bin/env bash
# The real program in tmux, ended by signals: a signal sent to end it (USR1),
# a crash signal (SEGV), an end signal during a 3-second hold of the status
# line, in the command interpreter and during the wait for a slow printer
# command; each time the terminal
# is given back in cooked mode and the design in memory is in the rescue file.
# SIGXFSZ is ignored, and a save beyond the file size limit is a full disk
# that leaves no temporary file behind.
# Usage: e2e_signals.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session signals
RUN="$WORK/run"
RESCUE="$RUN/RESCUE.KVN"

# Starts the program in the run folder with the environment given; the pane
# reports its exit status and the terminal's modes afterwards.
start_korvane() {
    rm -f "$WORK/stty.txt"
    local command="clear; cd '$RUN' && $1 TERM=xterm-256color '$BUILD/korvane'; \
        echo \"EXITED \$?\"; stty -a > '$WORK/stty.txt'; sleep 60"
    if "${TM[@]}" has-session -t main 2>/dev/null; then
        "${TM[@]}" respawn-pane -k -t main "$command"
    else
        "${TM[@]}" new-session -d -s main -x 80 -y 25 "$command"
    fi
    expect_screen "KORVANE  version 4.1" "start"
    expect_screen "Open, Save, or Print a file" "main bar"
}

korvane_pid() {
    local shell
    shell=$("${TM[@]}" display -p -t main '#{pane_pid}')
    pgrep -P "$shell" -x korvane
}

# File / Open of REF144.KVN (the picker lists "..", then the designs by name).
open_reference() {
    keys F
    keys O
    expect_screen "SELECT A FILE OR DIRECTORY" "picker"
    keys Down Down Enter
    expect_screen "REF144.KVN" "opened"
    expect_screen "Open a file" "File menu after Open"
}

# The program ended with the status, the terminal is cooked again, and the
# rescue file holds the reference design.
expect_rescued_end() {
    local status=$1 what=$2 i
    expect_screen "EXITED $status" "$what: exit status"
    wait_file "$WORK/stty.txt"
    for flag in icanon echo isig; do
        tr ' ;' '\n\n' <"$WORK/stty.txt" | grep -qx "$flag" || fail "$what: $flag is off"
    done
    if [ ! -f "$RESCUE" ]; then
        fail "$what: no rescue file"
    elif ! head -n 1 "$RESCUE" | grep -q '^QZ5ORB' ||
        ! cmp -s <(sed -n '10,$p' "$RESCUE") <(sed -n '10,$p' "$SOURCE/run/REF144.KVN"); then
        fail "$what: the rescue file does not hold the design"
        sed 's/^/    | /' "$RESCUE"
    fi
    rm -f "$RESCUE"
}

# ---- Signals sent to end the program, and crashes ----
for case in USR1:138 SEGV:139 PWR:158 TRAP:133; do
    sig=${case%%:*}
    start_korvane ""
    open_reference
    kill -"$sig" "$(korvane_pid)"
    expect_rescued_end "${case##*:}" "SIG$sig"
done

# ---- SIGXFSZ is ignored; a save beyond the size limit is a full disk ----
start_korvane "ulimit -f 0;"
open_reference
kill -XFSZ "$(korvane_pid)"
keys S
expect_screen "** ERROR - Disk full" "save beyond the size limit"
expect_screen "*** ERROR FILE NOT SAVED" "not saved"
expect_screen "Open a file" "File menu after the failed save"
leftovers=$(find "$RUN" -name '.korvane*')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"
cmp -s "$RUN/REF144.KVN" "$SOURCE/run/REF144.KVN" || fail "the failed save changed the file"
keys Escape
keys Escape
expect_screen "Do you really want to quit (Y/N)" "quit question"
keys Y
expect_screen "EXITED 0" "quit after the failed save"

# ---- SIGTERM during a 3-second hold of the status line ----
mkdir "$RUN/DESIGNS"
cp "$SOURCE/run/REF144.KVN" "$RUN/DESIGNS/REF144.KVN"
start_korvane ""
keys F
keys O
expect_screen "SELECT A FILE OR DIRECTORY" "picker"
keys Down Enter                     # DESIGNS, after ".."
expect_screen "DESIGNS\\*.KVN" "picker in DESIGNS"
keys Down Enter
expect_screen "REF144.KVN" "opened from DESIGNS"
expect_screen "Open a file" "File menu after Open"
# The design's folder goes away: Save reports "Path not found" and holds it
# 1.5 s, then " *** ERROR FILE NOT SAVED " another 1.5 s.
mv "$RUN/DESIGNS" "$RUN/MOVED"
keys S
expect_screen "** ERROR - Path not found" "save into a folder that has gone"
kill -TERM "$(korvane_pid)"
expect_rescued_end 143 "SIGTERM during a hold"
# Served at once as at a key wait, not by the fallback two seconds on.
expect_screen "KORVANE ended by signal 15 (Terminated)" "SIGTERM during a hold: the orderly end"
rm -rf "$RUN/MOVED"

# ---- SIGTERM while the command interpreter runs: rescued, the shell hung up ----
start_korvane "SHELL=/bin/sh"
open_reference
keys D
expect_screen "TYPE EXIT TO RETURN TO KORVANE" "shell"
kill -TERM "$(korvane_pid)"
expect_rescued_end 143 "SIGTERM in the shell"

# ---- SIGHUP while a slow printer command is waited for ----
start_korvane "KORVANE_PRINTER='|sleep 6; cat >/dev/null'"
open_reference
keys_unseen P
# The printer command has started when the program has a child.
printer_running() { pgrep -P "$(korvane_pid)" >/dev/null; }
poll printer_running || fail "the printer command did not start"
kill -HUP "$(korvane_pid)"
expect_rescued_end 129 "SIGHUP while printing"

if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures"
    exit 1
fi
echo "PASS"
