#!/usr/bin/env bash
# korvane-calc optimise on a terminal: one status line on standard error,
# rewritten in place while the search runs, and Ctrl-C from the keyboard
# stopping the search with the best design so far written and reported.
# Usage: e2e_band_progress.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session band
cd "$WORK/run" || exit 1
"$BUILD/korvane-calc" generate --mhz 145 --elements 10 --diameter 0.006 --out START.KVN >/dev/null ||
    fail "generate"

"${TM[@]}" new-session -d -s main -x 100 -y 25 \
    "cd '$WORK/run' && '$BUILD/korvane-calc' optimise START.KVN --band 144:146:3 \
     --require 'swr<=1.3' --threads 2 --evaluations 2000000000 --seconds 600 --out BEST.KVN; \
     echo \"EXITED \$?\"; read -r _"
expect_screen "eval/s  best gain" "status line"
status_line() { screen_text | grep -F "eval/s" | head -1; }
first=$(status_line)
# The line is rewritten in place: the elapsed time moves on, still one line.
status_moved() { now=$(status_line); [ -n "$now" ] && [ "$now" != "$first" ]; }
poll status_moved || fail "the status line is not updated"
[ "$(screen_text | grep -cF "eval/s")" -eq 1 ] || fail "more than one status line"
case "$now" in
*"requires met"* | *"requires not met"*) ;;
*) fail "the status line does not say whether the requirements are met: $now" ;;
esac

keys C-c
expect_screen "EXITED 0" "the run ends normally after Ctrl-C"
expect_screen "(interrupted)" "the report says the run was interrupted"
expect_screen "Written: BEST.KVN" "the best design so far is written"
[ "$(screen_text | grep -cF "eval/s")" -eq 0 ] || fail "the status line is left on the screen"
"$BUILD/korvane-calc" BEST.KVN >/dev/null || fail "the written design does not evaluate"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "ok"
