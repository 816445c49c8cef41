# Shared by the end-to-end tests that drive the real program in tmux; sourced,
# not run. The sourcing script sets WORK (a work folder of its own) and calls
# start_session NAME; it then types with keys and reads the pane back.

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

# How long keys() waits after sending, in seconds.
KEY_PAUSE=${KEY_PAUSE:-0.3}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A tmux server of this test's own, and a copy of the run folder in
# $WORK/run without any options, print or rescue file, so the checkout is
# never written to.
start_session() {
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

# Waits (up to 10 s) until the screen shows the text.
wait_for() {
    local i
    for ((i = 0; i < 100; i++)); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}

expect_screen() {
    if ! wait_for "$1"; then
        fail "$2: screen does not show '$1'"
        screen_text | sed 's/^/    | /'
    fi
}

# The text at row r, column c (from 1) is exactly t.
expect_at() {
    local r=$1 c=$2 t=$3 row
    row=$(row_text "$r")
    if [ "${row:$((c - 1)):${#t}}" != "$t" ]; then
        fail "row $r column $c: expected '$t', got '${row:$((c - 1)):${#t}}'"
    fi
}

keys() {
    "${TM[@]}" send-keys -t main "$@"
    sleep "$KEY_PAUSE"
}
