#!/usr/bin/env bash
# The sweeps in the real program in tmux, seen through the braille view: a
# design opened, Calculate / Sweep drawn with its labels and texts, the text
# screen back with the results cleared, a gamma match on the home screen,
# Calculate / Overall through it, and a clean end.
# Usage: e2e_sweep.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session sweep
# Only the reference design, so that it is the picker's second entry.
rm -f "$WORK/run/BEAM20M.KVN" "$WORK/run/YAGI6M2.KVN"

braille_count() { screen_text | grep -oP '[\x{2801}-\x{28FF}]' | wc -l; }
dots_at_least() { [ "$(braille_count)" -ge "$1" ]; }

"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "cd '$WORK/run' && KORVANE_GRAPHICS=braille TERM=xterm-256color '$BUILD/korvane'; \
     echo \"EXITED \$?\"; sleep 60"
expect_screen "Open, Save, or Print a file" "main bar"
# The missing options are reported first; the main bar waits for that.
options_report_gone() { ! shows "OPTIONS NOT FOUND"; }
poll options_report_gone || fail "the missing options report stays on the screen"
keys F
expect_screen "Open a file" "File menu"
keys O
expect_screen "REF144.KVN" "picker"
keys Down Enter
expect_screen "FILE:" "opened"
expect_screen "GAIN:" "stored results"
keys M

# Calculate / Sweep over 144 to 148 MHz.
keys C
expect_screen "Do a basic single calculation" "Calculate menu"
keys S
expect_screen "FREQUENCY RANGE" "range dialog"
keys 144 Enter 148 Enter
expect_screen "PRINT OR CONTINUE (P/C) ?" "end of the sweep"
# The braille view fits the 4:3 picture into the window, so the texts keep
# their order but not every blank between them.
expect_screen "146.00" "frequency labels"
[ "$(screen_text | grep -o "148.00" | wc -l)" -ge 2 ] || fail "the labels stand under fewer than two graphs"
expect_screen "Zin REAL" "axis text"
poll dots_at_least 100
dots=$(braille_count)
[ "$dots" -ge 100 ] || fail "only $dots braille cells on the sweep screen"
keys_unseen x                    # ignored
expect_screen "PRINT OR CONTINUE (P/C) ?" "other keys are ignored"
keys c
expect_screen "Do a basic single calculation" "Calculate menu after the sweep"
no_dots() { [ "$(braille_count)" -eq 0 ]; }
poll no_dots
[ "$(braille_count)" -eq 0 ] || fail "braille cells left on the text screen"
screen_text | grep -q "GAIN:" && fail "the results of the last swept frequency are still shown"

# Overall without a match does nothing.
keys_unseen O
expect_screen "Do a basic single calculation" "Overall without a match"
screen_text | grep -q "FREQUENCY RANGE" && fail "Overall without a match asked for a range"

# Toolbox / Match / Gamma with the defaults.
keys M T
expect_screen "Match the design, Gamma, Tee, etc." "Toolbox menu"
keys M
expect_screen "Gamma match" "Match menu"
keys G
expect_screen "GAMMA MATCH" "gamma dialog"
keys Enter Enter Enter
expect_screen "GAMMA MATCH - ARM LENGTH" "the match on the home screen"

# Calculate / Overall through the match.
keys U U C
expect_screen "Do a basic single calculation" "Calculate menu"
keys O
expect_screen "FREQUENCY RANGE" "range dialog of Overall"
keys 140 Enter 150 Enter
expect_screen "PRINT OR CONTINUE (P/C) ?" "end of the matched sweep"
expect_screen "V.S.W.R." "VSWR graph"
expect_screen "MATCHED GAIN dB" "gain graph"
expect_screen "140.00 141.00 142.00" "labels"
expect_screen "147.00 148.00 149.00" "labels"
poll dots_at_least 40
dots=$(braille_count)
[ "$dots" -ge 40 ] || fail "only $dots braille cells on the matched sweep"
keys C
expect_screen "Do a basic single calculation" "Calculate menu after Overall"
screen_text | grep -q "GAMMA MATCH -" && fail "the match is still shown after the sweep"

keys M Q
expect_screen "Do you really want to quit" "quit question"
keys Y
expect_screen "EXITED 0" "the end"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "sweep: all checks passed"
