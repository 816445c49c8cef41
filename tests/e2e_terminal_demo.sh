#!/usr/bin/env bash
# The terminal presenter and keyboard on a real terminal (tmux): the demo's
# framed box and colours, the names of the keys it receives, idle CPU, frames
# while it draws, the command interpreter, and the terminal given back in
# cooked mode on the normal screen after q, SIGTERM, SIGHUP, SIGINT, SIGSEGV,
# SIGABRT and a stop (SIGTSTP) with fg.
# Usage: e2e_terminal_demo.sh BUILD_DIR SOURCE_DIR
set -u

build=$(cd "${1:?build dir}" && pwd)
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
fi
demo="$build/terminal_demo"
[ -x "$demo" ] || { echo "FAIL: $demo not built"; exit 1; }

socket="kv-demo-$$-$RANDOM"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
work=$(mktemp -d)
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

pane() { tm capture-pane -p -t demo; }
fail() {
    echo "FAIL: $*"
    echo "---- pane ----"
    pane
    exit 1
}
# Waits up to 5 s for a text in the pane.
wait_for() {
    local i
    for i in $(seq 1 50); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
alternate() { tm display -p -t demo '#{alternate_on}'; }
demo_pid() {
    local shell_pid
    shell_pid=$(tm display -p -t demo '#{pane_pid}')
    pgrep -P "$shell_pid" -x terminal_demo
}
# The pane's shell must be back at its prompt, in cooked mode with echo.
# The terminal's flags as the shell's next command sees them.
# The marker is computed by the shell, so the echo of the typed command line
# cannot be taken for it.
read_flags() {
    local n=$RANDOM file="$work/stty.$RANDOM"
    tm send-keys -t demo "clear; stty -a > $file; echo STTY-DONE-\$(($n + 1))" Enter
    wait_for "STTY-DONE-$((n + 1))" || return 1
    tr ' ;' '\n\n' < "$file"
}
check_cooked() {
    local what=$1 flags
    [ "$(alternate)" = 0 ] || fail "$what: still on the alternate screen"
    flags=$(read_flags) || fail "$what: the shell does not answer"
    echo "$flags" | grep -qx icanon || fail "$what: icanon is off"
    echo "$flags" | grep -qx echo || fail "$what: echo is off"
    echo "$flags" | grep -qx isig || fail "$what: isig is off"
    echo "$flags" | grep -qx icrnl || fail "$what: icrnl is off"
    echo "$what: terminal back in cooked mode on the normal screen"
}
start_demo() {
    tm send-keys -t demo "clear; $1 $demo; echo DEMO-STATUS=\$?" Enter
    wait_for "TERMINAL DEMO" || fail "the demo did not draw its box"
    [ "$(alternate)" = 1 ] || fail "the demo is not on the alternate screen"
}
# Keys sent; the checks that follow wait for their answer.
send() { tm send-keys -t demo "$@"; }

tm new-session -d -s demo -x 100 -y 30 \
    "env -i HOME='$work' HISTFILE=/dev/null PATH='$PATH' LANG=C.UTF-8 TERM=xterm-256color PS1='PROMPT\$ ' bash --norc --noprofile -i"
wait_for 'PROMPT$' || fail "no shell prompt"
tm send-keys -t demo "ulimit -c 0; cd '$work'" Enter

# ---- keys, box and colours (256 colours) ----
start_demo ""
screen=$(pane)
echo "$screen" | grep -q '╔══ TERMINAL DEMO ═*╗' || fail "no top frame line"
echo "$screen" | grep -q '║  Press keys to see their names\. *║' || fail "no framed text"
echo "$screen" | grep -q '╚═*╝' || fail "no bottom frame line"
echo "$screen" | grep -q '░▒▓█' || fail "shades not shown as UTF-8"
colours=$(tm capture-pane -e -p -t demo)
echo "$colours" | grep -q $'\e\[38;5;227m\e\[48;5;19m╔' || fail "box not yellow on blue (256 colours)"
echo "$colours" | grep -q $'\e\[38;5;231m\e\[48;5;124m TERMINAL DEMO' || fail "title not white on red"

# One at a time, each after the last one's answer (a lone Esc is the Esc
# key only when no byte follows it at once).
seen=0
for pair in Up:UP Home:HOME End:END PPage:PGUP IC:INS DC:DEL Escape:ESC a:a Z:Z; do
    send "${pair%%:*}"
    seen=$((seen + 1))
    wait_for "KEYS SEEN: $seen " || fail "no answer to ${pair%%:*}"
done
for name in UP HOME END PGUP INS DEL ESC a Z; do
    wait_for "KEY: $name " || fail "no echo of $name"
done
wait_for "KEYS SEEN: 9 " || fail "keys counted wrongly (a stray key was delivered)"
# Several keys in one write, and Ctrl-C as an ordinary key.
tm send-keys -t demo -H 1b 5b 42 1b 4f 44 03
wait_for "KEY: CTRL-C" || fail "Ctrl-C was not a key"
wait_for "KEYS SEEN: 12 " || fail "a chunk of three keys was not three keys"
pane | grep -q "KEY: DOWN" || fail "no DOWN from the chunk"
pane | grep -q "KEY: LEFT" || fail "no LEFT from the chunk"

# ---- idle CPU ----
pid=$(demo_pid) || fail "demo process not found"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
before=$(ticks "$pid")
sleep 3
after=$(ticks "$pid")
used=$((after - before))
hz=$(getconf CLK_TCK)
echo "idle CPU of the demo over 3 s: $used ticks of 1/$hz s"
# A loop polling for keys would use most of the 3 s; blocking uses none.
[ "$used" -lt $((hz * 3 / 5)) ] || fail "the demo does not idle (used $used ticks in 3 s)"

# ---- resize below 80 x 25 and back ----
tm resize-window -t demo -x 70 -y 20
wait_for "at least 80 x 25" || fail "no notice on a small terminal"
tm resize-window -t demo -x 100 -y 30
wait_for "TERMINAL DEMO" || fail "no repaint after the resize"
wait_for "KEY: CTRL-C" || fail "the key list was not repainted"

# ---- q ends it: cooked mode, normal screen, status 0 ----
send q
wait_for "DEMO-STATUS=0" || fail "q did not end the demo with status 0"
pane | grep -q "terminal_demo: goodbye" || fail "no farewell line"
check_cooked "after q"

# ---- the command interpreter ----
start_demo ""
send s
wait_for "TYPE EXIT TO RETURN TO THE DEMO" || fail "the screen text was not left on the normal screen"
check_cooked "in the command interpreter"
tm send-keys -t demo "exit" Enter
wait_for "TERMINAL DEMO" || fail "no repaint after the command interpreter"
[ "$(alternate)" = 1 ] || fail "not back on the alternate screen after the command interpreter"
send k
wait_for "KEY: k " || fail "no keys after the command interpreter"

# ---- SIGTSTP and fg, then SIGTERM at a key wait: the rescue runs (16 colours) ----
send q
wait_for "DEMO-STATUS=0" || fail "q did not end the demo"
start_demo "KORVANE_COLOURS=16"
tm capture-pane -e -p -t demo | grep -q $'\e\[93m\e\[44m╔' || fail "box not yellow on blue (16 colours)"
pid=$(demo_pid) || fail "demo process not found"
kill -TSTP "$pid"
wait_for "Stopped" || fail "SIGTSTP did not stop the demo"
check_cooked "after SIGTSTP"
tm send-keys -t demo 'fg; echo FG-STATUS=$?' Enter
wait_for "TERMINAL DEMO" || fail "no repaint after fg"
[ "$(alternate)" = 1 ] || fail "not back on the alternate screen after fg"
send x
wait_for "KEY: x " || fail "no keys after fg"
kill -TERM "$pid"
wait_for "FG-STATUS=143" || fail "SIGTERM did not end the demo with status 143"
pane | grep -q "ended by signal 15.*saved in DEMO.SAV" || fail "no rescue message after SIGTERM"
[ -f "$work/DEMO.SAV" ] || fail "the rescue file was not written"
rm -f "$work/DEMO.SAV"
check_cooked "after SIGTERM"

# ---- frames while drawing without polling; SIGTERM there ends it anyway ----
start_demo "COLORTERM=truecolor"
tm capture-pane -e -p -t demo | grep -q $'\e\[38;2;255;255;85m\e\[48;2;0;0;170m╔' ||
    fail "box not yellow on blue (true colour)"
send w
wait_for "WORKING" || fail "no frame while drawing"
first=$(pane | grep -o "WORKING [0-9]*")
wait_for_change() {
    local i
    for i in $(seq 1 250); do
        second=$(pane | grep -o "WORKING [0-9]*")
        [ -n "$second" ] && [ "$second" != "$first" ] && return 0
        sleep 0.02
    done
}
wait_for_change
[ -n "$second" ] && [ "$first" != "$second" ] || fail "frames stopped while drawing ($first, $second)"
pid=$(demo_pid) || fail "demo process not found"
kill -TERM "$pid"
wait_for "DEMO-STATUS=143" || fail "SIGTERM during the work did not end the demo"
pane | grep -q "WORK DONE" && fail "the work ran to its end"
check_cooked "after SIGTERM while drawing"

# ---- a locale without UTF-8: ASCII lines ----
start_demo "LC_ALL=C"
pane | grep -q '+== TERMINAL DEMO =*+' || fail "no ASCII frame in the C locale"
pane | grep -q '|  Press keys to see their names\. *|' || fail "no ASCII sides in the C locale"
pane | grep -q '|  \.:##  *|' || fail "no ASCII shades in the C locale"
send q
wait_for "DEMO-STATUS=0" || fail "q did not end the demo"

# ---- SIGHUP, SIGINT, SIGSEGV and SIGABRT from outside ----
for case in HUP:129 INT:130 SEGV:139 ABRT:134; do
    sig=${case%%:*}
    status=${case##*:}
    start_demo ""
    pid=$(demo_pid) || fail "demo process not found"
    kill -"$sig" "$pid"
    wait_for "DEMO-STATUS=$status" || fail "SIG$sig did not end the demo with status $status"
    check_cooked "after SIG$sig"
done
[ -f "$work/DEMO.SAV" ] || fail "SIGHUP did not write the rescue file"

echo "PASS"
