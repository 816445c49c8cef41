#!/usr/bin/env bash
# The real program in tmux: the 3-element 144 MHz reference design typed into
# the editor and calculated, the shell, Create into a temporary folder, the
# printed report, then a second start that opens the file through the picker
# and shows the same screen; a shell that cannot be started leaves KORVANE
# running; a folder that cannot be entered, a design grown past twelve
# elements with inserts in the right half and a delete in the left, refusals
# held on the status line, Save; a third start whose printer cannot be
# reached asks once for every line of the report.
# Usage: e2e_design_roundtrip.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"

# A work folder whose DOS name is its own name (upper case, at most 8
# characters), so the name typed in Create is the one the picker gives back.
WORK=""
for ((i = 0; i < 50; i++)); do
    candidate="/tmp/KV$(printf '%05d' $((RANDOM % 100000)))"
    if mkdir "$candidate" 2>/dev/null; then
        WORK=$candidate
        break
    fi
done
if [ -z "$WORK" ]; then
    echo "FAIL: no work folder"
    exit 1
fi
DOSWORK="C:\\TMP\\${WORK#/tmp/}"

start_session roundtrip
mkdir "$WORK/DESIGNS"
PRINTED="$WORK/report.prn"

# Rows 1 to 23, each padded to 80 characters; the model label (row 6,
# columns 2 to 29) is left out, as it says how the results came about:
# computed, or read with the design.
main_rows() {
    local r text
    for ((r = 1; r <= 23; r++)); do
        text=$(row_text "$r")
        if [ "$r" = 6 ]; then
            printf '%29s%s\n' '' "${text:29}"
        else
            printf '%s\n' "$text"
        fi
    done
}

# Typed text, character for character, and the screen's answer waited for.
type_text() {
    local before
    before=$(pane_state)
    "${TM[@]}" send-keys -t main -l -- "$1"
    poll changed_from "$before" || fail "the screen did not change after typing '$1'"
}

# A value printed at row r, column c, that lies within tol of want.
expect_number_at() {
    local r=$1 c=$2 width=$3 want=$4 tol=$5 what=$6 row value
    row=$(row_text "$r")
    value=$(echo "${row:$((c - 1)):$width}" | tr -d ' ')
    if ! awk -v v="$value" -v w="$want" -v t="$tol" \
        'BEGIN { if (v == "" || v - w > t || w - v > t) exit 1 }'; then
        fail "$what: row $r column $c shows '$value', expected $want within $tol"
    fi
}

start_korvane() {  # shell for File / Dos
    local command="clear; cd '$WORK/run' && SHELL='$1' KORVANE_PRINTER='$PRINTED' \
        TERM=xterm-256color '$BUILD/korvane'; echo \"EXITED \$?\"; sleep 60"
    # A later start reuses the pane: a new session while the server of the
    # last one is still going away can find no server.
    if "${TM[@]}" has-session -t main 2>/dev/null; then
        "${TM[@]}" respawn-pane -k -t main "$command"
    else
        "${TM[@]}" new-session -d -s main -x 80 -y 25 "$command"
    fi
    expect_screen "KORVANE  version 4.1" "start"
    expect_screen "Open, Save, or Print a file" "main bar"
}

quit_korvane() {
    keys Escape
    expect_screen "Do you really want to quit (Y/N)" "quit question"
    keys Y
    expect_screen "EXITED 0" "program end"
}

# ---- First run: type the design ----
start_korvane /bin/sh
keys E
expect_screen "USE THE ARROW KEYS TO MOVE" "editor"
type_text "REF 144"
keys Enter
type_text "E2E"
keys Enter Enter       # comments stay as they are
type_text "144"
keys IC                # Ins on FREQUENCY: the reflector
expect_at 9 1 "REF"
type_text "0"
keys Enter
type_text "1.04"
keys Enter
type_text ".006"
keys IC                # the driven element after it
expect_at 10 1 "DRV"
type_text ".4"
keys Enter
type_text ".98"
keys Enter
type_text ".006"
keys IC
expect_at 11 1 "D1"
type_text ".7"
keys Enter
type_text ".92"
keys Enter
type_text ".006"
keys End
expect_screen "Open, Save, or Print a file" "back from the editor"
expect_at 2 2 "TITLE: REF 144"
expect_at 2 52 "SOURCE: E2E"
expect_at 5 2 "FREQUENCY:  144"
check_element() {  # row label spacing length diameter
    expect_at "$1" 1 "$2"
    expect_at "$1" 8 "$3"
    expect_at "$1" 20 "$4"
    expect_at "$1" 30 "$5"
}
check_element 9 "REF  " " 0.000" " 1.040" "0.0060"
check_element 10 "DRV  " " 0.400" " 0.980" "0.0060"
check_element 11 "D1" " 0.700" " 0.920" "0.0060"

# ---- Calculate / Basic ----
keys C
expect_screen "Do a basic single calculation" "Calculate menu"
keys B
expect_screen "Z IN:" "results"
expect_at 6 30 "Z IN:   34.40 - J   16.31 OHMS"
expect_at 5 30 "GAIN: "
expect_number_at 5 36 7 7.54 0.011 "gain"
expect_at 5 43 " dBi"
expect_at 5 50 "F/B:  "
expect_number_at 5 56 7 23.53 0.011 "front-to-back ratio"
keys M
expect_screen "Open, Save, or Print a file" "back from Calculate"

# ---- File / Dos with a shell, and back ----
keys F
expect_screen "Open a file" "File menu"
keys D
expect_screen "TYPE EXIT TO RETURN TO KORVANE" "shell"
type_text "exit"
keys Enter
expect_screen "Open a file" "back from the shell"
expect_at 6 30 "Z IN:   34.40 - J   16.31 OHMS"
expect_at 6 2 "MODEL: INDUCED EMF"

# ---- File / Create in the temporary folder ----
NAME="$DOSWORK\\DESIGNS\\REF.KVN"
keys C
expect_screen "ENTER THE FILE NAME" "Create prompt"
expect_at 3 2 "FILE: NONE"
type_text "$NAME"
keys Enter
expect_screen "FILE: $NAME" "created"
expect_screen "Open a file" "File menu after Create"
today=$(date +%m-%d-%Y)
expect_at 3 52 "LAST SAVED: $today"
FILE="$WORK/DESIGNS/REF.KVN"
if [ ! -f "$FILE" ]; then
    fail "Create wrote no file"
else
    [ "$(sed -n 1p "$FILE")" = $'QZ5ORB KORVANE FILE\r' ] || fail "identification line"
    [ "$(sed -n 2p "$FILE")" = $'REF 144\r' ] || fail "title line"
    [ "$(sed -n 3p "$FILE")" = "$today"$'\r' ] || fail "date line"
    [ "$(sed -n 10p "$FILE")" = $' 3 \r' ] || fail "element count line"
    [ "$(sed -n 11p "$FILE")" = "$(printf ' 1.04%9s 0%12s .006 \r' '' '')" ] ||
        fail "element 1 line: '$(sed -n 11p "$FILE" | tr -d '\r')'"
    [ "$(sed -n 14p "$FILE")" = $' 144 \r' ] || fail "frequency line"
    [ "$(wc -l <"$FILE")" = 14 ] || fail "file has $(wc -l <"$FILE") lines"
fi
first_screen=$(main_rows)

# ---- File / Print ----
keys P
expected_report=$(
    printf '%s\r\n' \
        "" \
        "" \
        "FILE: $NAME       LAST SAVED: $today" \
        "TITLE: REF 144     SOURCE: E2E" \
        "" \
        "PRINTED" \
        "ELEMENT NO.     LENGTH       SPACING      DIAMETER " \
        "   1            1.040         0.000         0.006 " \
        "   2            0.980         0.400         0.006 " \
        "   3            0.920         0.700         0.006 " \
        "NOTE ALL DIMENSIONS IN METERS, WITH SPACES MEASURED FROM THE REFLECTOR " \
        "" \
        "FREQUENCY  144.00 (MHz) " \
        "" \
        "MODEL: INDUCED EMF" \
        "INPUT IMPEDANCE=  34.40  J   -16.31 OHMS" \
        "FORWARD GAIN=  7.5 dBi" \
        "FRONT-TO-BACK RATIO= 23.5 dB" \
        "" \
        ""
)
report_whole() {
    [ -f "$PRINTED" ] && [ "$(wc -l <"$PRINTED")" -ge "$(printf '%s\n' "$expected_report" | wc -l)" ]
}
poll report_whole
if [ ! -f "$PRINTED" ]; then
    fail "nothing printed"
else
    printed_line=$(sed -n 6p "$PRINTED")
    if ! [[ "$printed_line" =~ ^PRINTED\ [0-9]{2}-[0-9]{2}-[0-9]{4}\ \ [0-9]{2}:[0-9]{2}:[0-9]{2}$'\r'$ ]]; then
        fail "PRINTED line: '$printed_line'"
    fi
    got_report=$(sed '6s/^PRINTED.*\r$/PRINTED\r/' "$PRINTED")
    if [ "$got_report" != "$expected_report" ]; then
        fail "printed report differs"
        diff <(echo "$expected_report" | cat -A) <(echo "$got_report" | cat -A) | sed 's/^/    | /'
    fi
fi
expect_screen "Open a file" "File menu after Print"
keys M
quit_korvane

# ---- Second run: Open through the picker; the shell cannot be started ----
start_korvane /nonexistent/shell
expect_at 3 2 "FILE: NONE"
keys F
expect_screen "Open a file" "File menu"
keys O
expect_screen "SELECT A FILE OR DIRECTORY" "picker"
expect_screen "[$DOSWORK\\RUN\\*.KVN]" "picker title"
keys Enter                          # ".." is the first entry
expect_screen "[$DOSWORK\\*.KVN]" "picker one level up"
expect_screen "DESIGNS" "work folder listing"
keys Down Enter                     # DESIGNS
expect_screen "[$DOSWORK\\DESIGNS\\*.KVN]" "picker in DESIGNS"
expect_screen "REF.KVN" "the created file"
keys Down Enter
expect_screen "FILE: $NAME" "opened"
expect_screen "Open a file" "File menu after Open"
same_as_first() { [ "$(main_rows)" = "$first_screen" ]; }
poll same_as_first
second_screen=$(main_rows)
if [ "$first_screen" != "$second_screen" ]; then
    fail "the opened design does not show the same screen"
    diff <(echo "$first_screen") <(echo "$second_screen") | sed 's/^/    | /'
fi
expect_at 6 2 "RESULTS AS SAVED  "

keys D
expect_screen "Open a file" "File menu after a shell that cannot start"
expect_at 6 30 "Z IN:   34.40 - J   16.31 OHMS"
expect_at 3 2 "FILE: $NAME"

# ---- Beyond twelve elements: insert in the right half, delete in the left ----
TWELVE="$WORK/DESIGNS/TWELVE.KVN"
{
    printf 'QZ5ORB KORVANE FILE\r\nTWELVE\r\nNONE\r\nNONE\r\nNONE\r\n'
    printf ' 0 \r\n 0 \r\n 0 \r\n 0 \r\n 12 \r\n'
    for ((i = 0; i < 12; i++)); do
        printf '%-14s%-14s .006 \r\n' " .9" " $(awk -v i=$i 'BEGIN { print 0.3 * i }')"
    done
    printf ' 144 \r\n'
} >"$TWELVE"
mkdir "$WORK/DESIGNS/GONE"
keys O
expect_screen "[$DOSWORK\\DESIGNS\\*.KVN]" "picker in DESIGNS again"
expect_screen "GONE" "folder listed"
keys Down                           # GONE, removed before it is chosen
rmdir "$WORK/DESIGNS/GONE"
keys Enter
expect_screen "** ERROR - Path not found" "folder that cannot be entered"
expect_screen "[$DOSWORK\\DESIGNS\\*.KVN]" "picker stays in DESIGNS"
expect_screen "TWELVE.KVN" "twelve listed"
keys Down Down Enter                # .., REF.KVN, TWELVE.KVN
expect_screen "TITLE: TWELVE" "twelve opened"
keys M
keys E
expect_screen "USE THE ARROW KEYS TO MOVE" "editor on twelve"
keys Up IC                          # after element 12: element 13, right half
expect_at 9 41 "D11"
type_text "3.5"
keys Enter
type_text ".88"
keys Enter
type_text ".005"
keys Enter                          # no element 14: TITLE
keys Left Left Left IC              # element 13's spacing, then Ins: element 14
expect_at 10 41 "D12"
type_text "3.8"
keys Enter
type_text ".87"
keys Enter
type_text ".005"
keys Enter
keys Down Down Enter Down Down Down Down DC   # element 5 (D3) deleted
expect_at 13 1 "D3      1.500"
expect_at 9 41 "D11     3.800       0.870    0.0050"
expect_at 20 1 "D10     3.500       0.880    0.0050"
keys Up Up Up Up DC                 # the reflector
expect_screen "CAN'T DELETE THIS" "delete refused and held"
type_text ".5"
keys Enter                          # beyond the driven element at 0.3
expect_screen " ILEGAL VALUE TRY AGAIN" "value refused and held"
keys End
expect_screen "Open, Save, or Print a file" "back from editing twelve"
expect_at 9 41 "D11     3.800       0.870    0.0050"
expect_at 10 41 "    "
keys F S
expect_screen "Open a file" "File menu after Save"
saved_count() { [ "$(sed -n 10p "$TWELVE")" = $' 13 \r' ]; }
poll saved_count
[ "$(sed -n 10p "$TWELVE")" = $' 13 \r' ] || fail "saved count line: '$(sed -n 10p "$TWELVE")'"
[ "$(sed -n 15p "$TWELVE")" = "$(printf ' .9%11s 1.5%10s .006 \r' '' '')" ] ||
    fail "saved element 5 line: '$(sed -n 15p "$TWELVE" | tr -d '\r')'"
[ "$(sed -n 22p "$TWELVE")" = "$(printf ' .88%10s 3.5%10s .005 \r' '' '')" ] ||
    fail "saved element 12 line: '$(sed -n 22p "$TWELVE" | tr -d '\r')'"
[ "$(sed -n 23p "$TWELVE")" = "$(printf ' .87%10s 3.8%10s .005 \r' '' '')" ] ||
    fail "saved element 13 line: '$(sed -n 23p "$TWELVE" | tr -d '\r')'"
[ "$(wc -l <"$TWELVE")" = 24 ] || fail "saved file has $(wc -l <"$TWELVE") lines"
keys M
quit_korvane

# ---- Third run: a printer that cannot be reached: asked once, with its cause ----
PRINTED="$WORK/NOPRINTER/report.prn"
start_korvane /bin/sh
keys F O
expect_screen "REF144.KVN" "run folder listed"
keys Down Down Enter                # .., BEAM20M.KVN, REF144.KVN
expect_screen "FILE: $DOSWORK\\RUN\\REF144.KVN" "reference opened"
keys P
expect_screen "Printer not ready" "printer question"
expect_screen "No such file or directory" "the cause above the question"
keys C
expect_screen "REPORT NOT PRINTED" "the report given up after one Continue"
expect_screen "Open a file" "File menu after Continue"
# M is read after anything Continue could still bring: a second question
# would take it and stay.
keys M
screen_text | grep -qF "Printer not ready" && fail "the printer asked again after Continue"
[ -e "$PRINTED" ] && fail "a report was written although the printer folder is missing"
quit_korvane

if [ -e "$SOURCE/run/KORVANE.PRN" ] || [ -e "$SOURCE/run/RESCUE.KVN" ]; then
    fail "a file was written into the checkout's run folder"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
