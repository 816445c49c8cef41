# Shared by the end-to-end tests that drive the real program in tmux; sourced,
# not run. The sourcing script is run as SCRIPT BUILD_DIR SOURCE_DIR and
# sources this file as "$2/tests/tmux_session.sh", which sets BUILD and
# SOURCE (both absolute) and the C.UTF-8 locale; it then calls start_session
# NAME, which makes WORK a work folder of its own (unless the script has
# chosen one), types with keys and reads the pane back.
#
# Nothing here sleeps for a fixed time: keys waits until the screen answers
# (a key that changes nothing visible goes through keys_unseen, which waits
# until the program has read it), and every check waits, up to WAIT_LIMIT
# seconds, for what it expects. Each test has its own tmux server and work
# folder, so that the tests can run side by side.

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
export LC_ALL=C.UTF-8
WORK=""  # never a folder of the caller's environment (cleanup removes it)

# The longest wait, in seconds, for what a key or a check expects to see.
WAIT_LIMIT=${WAIT_LIMIT:-10}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A tmux server of this test's own, and a copy of the run folder in
# $WORK/run without any options, print or rescue file, so the checkout is
# never written to.
start_session() {
    [ -n "${WORK:-}" ] || WORK=$(mktemp -d)
    SOCKET="korvane-e2e-$1-$$"
    printf 'set -g status off\n' >"$WORK/tmux.conf"
    TM=(tmux -L "$SOCKET" -f "$WORK/tmux.conf")
    trap cleanup EXIT
    cp -R "$SOURCE/run" "$WORK/run"
    rm -f "$WORK/run/KORVANE.OPT" "$WORK/run/KORVANE.PRN" "$WORK/run/RESCUE.KVN" "$WORK/run/RESCUE2.KVN"
}
cleanup() {
    "${TM[@]}" kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}

screen_text() { "${TM[@]}" capture-pane -p -t main; }
# Row r (1..25) of the screen, padded to 80 characters.
row_text() {
    local line
    line=$(screen_text | sed -n "${1}p")
    printf '%-80s' "$line"
}

# What the pane shows: its text, then the cursor (column, row, shown).
pane_state() {
    screen_text
    "${TM[@]}" display-message -p -t main '#{cursor_x},#{cursor_y},#{cursor_flag}'
}

# Polls (every 20 ms, up to WAIT_LIMIT s) until the command succeeds.
poll() {
    local i
    for ((i = 0; i < WAIT_LIMIT * 50; i++)); do
        if "$@"; then return 0; fi
        sleep 0.02
    done
    return 1
}

shows() { screen_text | grep -qF -- "$1"; }
# Waits until the screen shows the text.
wait_for() { poll shows "$1"; }
# Waits until the file exists and is not empty.
wait_file() { poll test -s "$1"; }

expect_screen() {
    if ! wait_for "$1"; then
        fail "$2: screen does not show '$1'"
        screen_text | sed 's/^/    | /'
    fi
}

# The text at row r, column c (from 1) is exactly t (waited for).
shows_at() {
    local row
    row=$(row_text "$1")
    [ "${row:$(($2 - 1)):${#3}}" = "$3" ]
}
expect_at() {
    local r=$1 c=$2 t=$3 row
    poll shows_at "$r" "$c" "$t" && return 0
    row=$(row_text "$r")
    fail "row $r column $c: expected '$t', got '${row:$((c - 1)):${#t}}'"
}

# Sends keys and waits until the program has answered them: the pane (text
# or cursor) differs from what it showed before.
changed_from() { [ "$(pane_state)" != "$1" ]; }
keys() {
    local before
    before=$(pane_state)
    "${TM[@]}" send-keys -t main "$@"
    poll changed_from "$before" || fail "the screen did not change after the keys $*"
}

# Sends keys that change nothing on the screen and waits until the program
# has read them (the terminal holds no unread input).
unread_input() {
    python3 - "$("${TM[@]}" display-message -p -t main '#{pane_tty}')" <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0])
PY
}
input_read() { [ "$(unread_input)" = 0 ]; }
keys_unseen() {
    "${TM[@]}" send-keys -t main "$@"
    poll input_read || fail "the program did not read the keys $*"
}
