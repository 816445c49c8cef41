#!/usr/bin/env bash
# The real program in tmux on the reference design: a gain optimisation of
# director 1's length, the driven element resonated, a side-lobe minimisation
# through its graphics screens, the boom correction on the home screen, and
# quitting with the terminal given back.
# Usage: e2e_optimiser.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session optimiser

# The number printed at row r, column c (width characters) lies between lo
# and hi.
expect_between() {
    local r=$1 c=$2 width=$3 lo=$4 hi=$5 what=$6 row value
    row=$(row_text "$r")
    value=$(echo "${row:$((c - 1)):$width}" | tr -d ' ')
    if ! awk -v v="$value" -v lo="$lo" -v hi="$hi" \
        'BEGIN { if (v == "" || v + 0 < lo + 0 || v + 0 > hi + 0) exit 1 }'; then
        fail "$what: row $r column $c shows '$value', expected $lo to $hi"
    fi
}

"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "cd '$WORK/run' && TERM=xterm-256color KORVANE_GRAPHICS=braille '$BUILD/korvane'; \
     echo \"EXITED \$?\"; sleep 60"
expect_screen "KORVANE  version 4.1" "start"

# File / Open: "..", BEAM20M.KVN, REF144.KVN.
keys F O
expect_screen "SELECT A FILE OR DIRECTORY" "picker"
keys Down Down Enter
expect_screen "TITLE: 3 ELEMENT 144 MHZ REFERENCE" "opened"
keys M
expect_screen "Open, Save, or Print a file" "main bar"

# Calculate / Auto / Gain on the length of D1 (0.920 m, steps of 0.046 m).
keys C A
expect_screen "Maximize forward gain" "Optimise menu"
keys G
expect_screen "SELECT A FIELD TO VARY USING THE ARROW KEYS" "selection"
keys Down Down Down Right Enter
expect_screen "Maximize forward gain" "back on the Optimise menu after the run"
expect_at 11 1 "D1"
expect_between 11 20 6 0.943 0.989 "D1 length after the gain run"
expect_between 5 36 7 7.6 20 "gain after the run"

# Resonate with 0 ohms asked: the reactance ends within a few ohms of 0.
keys R
expect_screen "APPROX. RESIDUAL REACTANCE (OHMS) :" "resonance window"
keys Enter
expect_screen "Maximize forward gain" "back on the Optimise menu after resonating"
expect_between 6 50 7 0 3 "reactance after resonating"

# Sidelobes, H plane, D1's length: the graphics screens come and go, the run
# ends on the home screen.
keys S
expect_screen "PLAIN (E OR H)  : H" "side-lobe window"
keys Enter
expect_screen "SELECT A FIELD TO VARY USING THE ARROW KEYS" "side-lobe selection"
keys Down Down Down Right Enter
expect_screen "Maximize forward gain" "back on the Optimise menu after the side lobes"
expect_at 1 1 " KORVANE  version 4.1"
expect_at 11 1 "D1"

# Toolbox / Boom: 0.7 m / 200 + 15 mm = 0.0185 m, factor 0.27; every length
# shown 0.0051 m longer.
keys U M T
expect_screen "Match the design, Gamma, Tee, etc." "Toolbox menu"
keys B
expect_screen "BOOM DIAM. (METERS) : 0.0185" "boom window"
keys Enter Enter
expect_screen "BOOM DIAM 0.0185(M)  CORRECTION FACTOR 0.27" "boom line"
expect_at 9 20 " 1.045"

keys U q y
expect_screen "EXITED 0" "program end"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
