#!/usr/bin/env bash
# The real program in tmux, started the way the README starts it (from the run
# folder): banner and main bar, every sub-menu, the options dialog, the help
# viewer and quitting with the terminal given back.
# Usage: e2e_program.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session program

had_checkout_options=no
[ -e "$SOURCE/run/KORVANE.OPT" ] && had_checkout_options=yes

# Foreground and background of a cell, as "fg/bg" in the terminal's terms,
# read from the SGR sequences that tmux reports. tmux carries the colours on
# from one row to the next, so every row up to r is read.
cell_colours() {
    local r=$1 c=$2 line fg=default bg=default column i ch params row=0
    local esc=$'\e'
    while IFS= read -r line; do
        row=$((row + 1))
        column=0
        i=0
        while ((i < ${#line})); do
            ch=${line:i:1}
            if [ "$ch" = "$esc" ] && [ "${line:i+1:1}" = "[" ]; then
                local rest=${line:i+2}
                params=${rest%%m*}
                i=$((i + 2 + ${#params} + 1))
                local -a p
                IFS=';' read -r -a p <<<"$params"
                [ ${#p[@]} -eq 0 ] && p=(0)
                local k=0
                while ((k < ${#p[@]})); do
                    local n=${p[k]:-0}
                    case $n in
                        0) fg=default bg=default ;;
                        3[0-7]) fg="ansi$((n - 30))" ;;
                        9[0-7]) fg="ansi$((n - 90 + 8))" ;;
                        4[0-7]) bg="ansi$((n - 40))" ;;
                        10[0-7]) bg="ansi$((n - 100 + 8))" ;;
                        39) fg=default ;;
                        49) bg=default ;;
                        38 | 48)
                            local value
                            if [ "${p[k + 1]:-}" = 5 ]; then
                                value="idx${p[k + 2]:-0}"
                                k=$((k + 2))
                            else
                                value="${p[k + 2]:-0},${p[k + 3]:-0},${p[k + 4]:-0}"
                                k=$((k + 4))
                            fi
                            if [ "$n" = 38 ]; then fg=$value; else bg=$value; fi
                            ;;
                    esac
                    k=$((k + 1))
                done
                continue
            fi
            column=$((column + 1))
            if ((row == r && column == c)); then
                echo "$fg/$bg"
                return
            fi
            i=$((i + 1))
        done
        if ((row == r)); then
            echo "$fg/$bg"
            return
        fi
    done < <("${TM[@]}" capture-pane -p -e -N -t main)
    echo "none/none"
}

colours_are() { [ "$(cell_colours "$1" "$2")" = "$3" ]; }
expect_colours() {
    local r=$1 c=$2 want=$3 what=$4 got
    poll colours_are "$r" "$c" "$want"
    got=$(cell_colours "$r" "$c")
    if [ "$got" != "$want" ]; then fail "$what (row $r, column $c): colours $got, expected $want"; fi
}

# ---- The example designs carry the results the engine computes for them ----
json_value() { sed -n "s/.*\"$1\": \([-0-9.e+]*\).*/\1/p"; }
for design in "$WORK"/run/*.KVN; do
    name=$(basename "$design")
    [ "$(head -c 6 "$design")" = QZ5ORB ] || fail "$name: not a design file"
    json=$("$BUILD/korvane-calc" --json "$design") || { fail "$name: korvane-calc refused it"; continue; }
    stored=($(sed -n '6,9p' "$design" | tr -d '\r'))
    computed=("$(json_value gain_dbi <<<"$json")" "$(json_value front_to_back_db <<<"$json")"
              "$(json_value zin_real <<<"$json")" "$(json_value zin_imag <<<"$json")")
    for k in 0 1 2 3; do
        awk -v a="${stored[k]}" -v b="${computed[k]}" 'BEGIN { d = a - b; exit !(d < 0.001 && d > -0.001) }' ||
            fail "$name: stored result ${stored[k]} differs from the computed ${computed[k]}"
    done
done

# ---- Start, as the README says: cd run && ../build/korvane ----
"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "cd '$WORK/run' && COLORTERM=truecolor TERM=xterm-256color '$BUILD/korvane'; \
     echo \"EXITED \$?\"; stty -a > '$WORK/stty.txt'; sleep 60"

expect_screen "KORVANE  version 4.1" "start"
expect_at 1 1 " KORVANE  version 4.1"
expect_at 3 2 "FILE: NONE"
for item in "5 File" "14 Edit" "23 Calculate" "37 Toolbox" "49 Help" "58 Options" "70 Quit"; do
    expect_at 24 "${item%% *}" "${item#* }"
done
expect_at 25 5 "Open, Save, or Print a file"

# Default colours of the PC palette: blue 0,0,170, light grey 170,170,170,
# bright white 255,255,255.
BLUE="0,0,170"
GREY="170,170,170"
WHITE="255,255,255"
RED="170,0,0"
expect_colours 1 2 "$BLUE/$GREY" "banner"
expect_colours 1 80 "$BLUE/$GREY" "banner to the end of the row"
expect_colours 3 2 "$WHITE/$BLUE" "main display"
expect_colours 24 5 "$GREY/$BLUE" "highlighted File"
expect_colours 24 14 "$BLUE/$GREY" "menu bar"
expect_colours 25 5 "$BLUE/$GREY" "description row"

# ---- Every sub-menu opened and left ----
check_bar() {  # keys-description first-name column second-name column description
    local what=$1
    expect_at 24 "$3" "$2"
    expect_at 24 "$5" "$4"
    expect_at 25 5 "$6"
    [ "$(row_text 24 | cut -c5-8)" = "${2:0:4}" ] || fail "$what: first item"
}
keys F
expect_screen "Dos" "File menu"
check_bar "File" Open 5 Print 51 "Open a file"
keys Escape
expect_screen "Calculate" "back from File"
expect_at 24 5 "File"

keys C
expect_screen "Pattern" "Calculate menu"
check_bar "Calculate" Basic 5 Linear 58 "Do a basic single calculation on current data"
keys A
expect_screen "Sidelobes" "Optimise menu"
check_bar "Optimise" Gain 5 Resonate 38 "Maximize forward gain"
keys Escape
expect_screen "Pattern" "back from Optimise"
expect_at 24 5 "Basic"
keys_unseen B  # no design: nothing happens
expect_at 24 5 "Basic"
keys M
expect_screen "Toolbox" "back from Calculate"
expect_at 24 37 "Toolbox"

keys t
expect_screen "Effective" "Toolbox menu"
check_bar "Toolbox" Match 5 Boom 39 "Match the design, Gamma, Tee, etc."
keys M
expect_screen "Gamma" "Match menu"
check_bar "Match" Gamma 5 Up 31 "Gamma match"
keys U
expect_screen "Effective" "back from Match"
keys E
expect_screen "Rectangular" "Effective menu"
check_bar "Effective" Rectangular 5 Lshapes 21 \
    "Calculate the effective circular diam. for rectangular elements"
keys Escape
expect_screen "Boom" "back from Effective"
keys Escape
expect_screen "Calculate" "back from Toolbox"
expect_at 24 5 "File"

# ---- Options changed and saved ----
keys O
expect_screen "[KORVANE OPTIONS]" "options dialog"
expect_screen "MAIN FOREGROUND COLOUR (0-15): 15" "options list"
expect_screen "PRINTER  (E=EPSON OR I=IBM)  : I" "options list"
keys Down       # to the main background
keys 4          # red; the one-character field ends by itself
keys End
expect_screen "Calculate" "back from Options"
wait_file "$WORK/run/KORVANE.OPT"
if [ ! -f "$WORK/run/KORVANE.OPT" ]; then
    fail "KORVANE.OPT not written"
else
    lines=$(grep -c $'\r$' "$WORK/run/KORVANE.OPT")
    [ "$lines" = 15 ] || fail "KORVANE.OPT has $lines CR LF lines"
    [ "$(sed -n 2p "$WORK/run/KORVANE.OPT")" = $' 4 \r' ] || fail "main background not saved"
    [ "$(sed -n 10p "$WORK/run/KORVANE.OPT")" = $'*.KVN\r' ] || fail "mask not saved"
fi
expect_colours 3 2 "$WHITE/$RED" "main display in the new colours"
if [ "$had_checkout_options" = no ] && [ -e "$SOURCE/run/KORVANE.OPT" ]; then
    fail "an options file was written into the checkout"
fi

# ---- Help paged forward and back ----
HLP="$WORK/run/KORVANE.HLP"
line_of() { sed -n "${1}p" "$HLP" | tr -d '\r' | cut -c1-76 | sed 's/ *$//'; }
first=$(line_of 1)
sixteenth=$(line_of 16)
keys H
expect_screen "[KORVANE HELP]" "help window"
expect_screen "$first" "help page 1"
keys NPage
expect_screen "$sixteenth" "help page 2"
screen_text | grep -qF -- "$(line_of 15)" && [ -n "$(line_of 15)" ] && fail "page 2 still shows line 15"
keys PPage
expect_screen "$first" "help page 1 again"
# Forward to the last page, then all the way back.
total=$(wc -l <"$HLP")
pages=$(((total + 14) / 15))
last=$(tr -d '\r' <"$HLP" | grep -v '^ *$' | tail -n 1 | cut -c1-76 | sed 's/ *$//')
forward=()
back=()
for ((p = 1; p < pages; p++)); do
    forward+=(NPage)
    back+=(PPage)
done
keys "${forward[@]}"
expect_screen "$last" "help last page"
screen_text | grep -qF -- "$first" && fail "last page still shows the first line"
keys "${back[@]}"
expect_screen "$first" "help back at page 1"
keys End
expect_screen "Calculate" "back from Help"

# ---- Esc then Y: quit, terminal restored ----
keys Escape
expect_screen "Do you really want to quit (Y/N)" "quit question"
keys N
expect_at 24 5 "File"
keys Escape
expect_screen "Do you really want to quit (Y/N)" "quit question again"
keys Y
expect_screen "EXITED 0" "program end"
alternate=$("${TM[@]}" display-message -p -t main '#{alternate_on}')
[ "$alternate" = 0 ] || fail "alternate screen still on"
cursor=$("${TM[@]}" display-message -p -t main '#{cursor_flag}')
[ "$cursor" = 1 ] || fail "cursor still hidden"
wait_file "$WORK/stty.txt"
if ! grep -qw icanon "$WORK/stty.txt" || grep -qw -- "-icanon" "$WORK/stty.txt" ||
    grep -qw -- "-echo" "$WORK/stty.txt"; then
    fail "terminal not back in cooked mode with echo"
fi

# ---- Started again: the saved options are kept ----
# The pane's shell sits in its sleep; the new start takes over the same pane
# (a new session after the last one closed would race the server's exit).
"${TM[@]}" respawn-pane -k -t main \
    "cd '$WORK/run' && COLORTERM=truecolor TERM=xterm-256color '$BUILD/korvane'; \
     echo \"SECOND RUN EXITED \$?\"; sleep 60"
expect_screen "KORVANE  version 4.1" "second start"
expect_colours 3 2 "$WHITE/$RED" "main display in the saved colours after a restart"
keys O
expect_screen "MAIN BACKGROUND COLOUR (0- 7): 4" "saved value in the options dialog"
keys End
expect_screen "Calculate" "back from Options"
keys q y
expect_screen "SECOND RUN EXITED 0" "second program end"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
