#!/usr/bin/env bash
# The pattern plots of the real program: a design opened from the run folder,
# Calculate / Pattern and Linear shown as braille in tmux (the texts as real
# characters), printed with P and read back with korvane-calc prn2png; then
# the polar plot as a sixel picture in xterm -ti vt340 under Xvfb, checked on
# a screenshot, with the bars beside the 4:3 picture in the plot's own
# background colour.
# Usage: e2e_pattern_plots.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session patterns
PRINTED="$WORK/printed.prn"
# The options: the 640x350 screen, the default colours (15 on 1, axes 7, plot 14).
printf ' 15 \r\n 1 \r\n 1 \r\n 1 \r\n 7 \r\n 14 \r\n 2 \r\n 14 \r\n 2 \r\n*.KVN\r\n-1 \r\n 7 \r\n 14 \r\n-1 \r\n' \
    >"$WORK/run/KORVANE.OPT"

braille_count() { screen_text | grep -oP '[\x{2801}-\x{28FF}]' | wc -l; }
png_size() {  # width x height of a PNG
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "cd '$WORK/run' && KORVANE_GRAPHICS=braille KORVANE_PRINTER='$PRINTED' TERM=xterm-256color '$BUILD/korvane'; echo \"EXITED \$?\"; sleep 60"
expect_screen "Open, Save, or Print a file" "main bar"

# Open REF144.KVN: "..", "..", BEAM20M.KVN, REF144.KVN.
keys F
keys O
expect_screen "REF144.KVN" "picker"
keys Down Down
keys Enter
expect_screen "Open a file" "File menu after Open"
expect_screen "REF144.KVN" "the design's file name"
keys M
keys C
expect_screen "Do a basic single calculation on current data" "Calculate menu"

# ---- Pattern ----
keys P
expect_screen "PRINT OR CONTINUE (P/C) ?" "polar plot question"
expect_screen "0 DEG" "polar plot caption"
expect_screen "H PATTERN" "polar plot caption"
expect_screen "3DB BEAMWIDTHS (DEG) E= 66.0" "beamwidths"
dots=$(braille_count)
[ "$dots" -ge 300 ] || fail "only $dots braille cells on the polar plot"
keys_unseen x Enter   # ignored
expect_screen "PRINT OR CONTINUE (P/C) ?" "polar plot after other keys"
keys p
expect_screen "Do a basic single calculation on current data" "back in the Calculate menu"
no_dots() { [ "$(braille_count)" -eq 0 ]; }
poll no_dots
[ "$(braille_count)" -eq 0 ] || fail "braille cells left on the text screen after the polar plot"
expect_screen "Z IN:" "main display with the results of the plot's calculation"

if [ ! -s "$PRINTED" ]; then
    fail "nothing printed"
else
    grep -qa "PRINTED " "$PRINTED" || fail "the printed header is missing"
    if "$BUILD/korvane-calc" prn2png "$PRINTED" "$WORK/page.png"; then
        [ "$(png_size "$WORK/page.png")" = "640x480" ] ||
            fail "printed page is $(png_size "$WORK/page.png"), not 640x480"
    else
        fail "korvane-calc prn2png refused the printed plot"
    fi
fi

# ---- Linear, E plane typed in lower case ----
keys L
expect_screen "PLOT TYPE (E OR H)  : H" "plane question"
keys e
expect_screen "e FIELD PATTERN" "linear plot caption as typed"
expect_screen "1 SIDE LOBES, AVG. 23.5 MAX. 23.5 dB DOWN" "side-lobe summary"
expect_screen "PRINT OR CONTINUE (P/C) ?" "linear plot question"
dots=$(braille_count)
[ "$dots" -ge 150 ] || fail "only $dots braille cells on the linear plot"
size_before=$(stat -c %s "$PRINTED" 2>/dev/null || echo 0)
keys C
expect_screen "Do a basic single calculation on current data" "back after C"
[ "$(stat -c %s "$PRINTED" 2>/dev/null || echo 0)" = "$size_before" ] || fail "C printed"

keys M
keys Escape
expect_screen "Do you really want to quit (Y/N)" "quit question"
keys Y
expect_screen "EXITED 0" "program end"

# ---- Sixel in xterm's VT340 emulation on a virtual X display ----
pixels_at() {
    # Prints "yellow blue anyblue leftbar rightbar": the yellow, PC-blue
    # (the sixel picture's colour 1) and any blue pixels of the window area,
    # and whether the points beside the picture are blue (the terminal's own
    # colour 1 there, as on the text screen), not black.
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[0:100])
header, width, height, bpp, bpl, ncolours = f[0], f[4], f[5], f[11], f[12], f[19]
px = data[header + ncolours * 12:]
def rgb(x, y):
    o = y * bpl + x * (bpp // 8)
    return px[o + 2], px[o + 1], px[o]
def pc_blue(c):
    r, g, b = c
    return r < 40 and g < 40 and 150 < b < 190
def any_blue(c):
    r, g, b = c
    return r < 40 and g < 40 and b > 150
yellow = blue = anyblue = 0
for y in range(0, min(height, 330)):
    for x in range(0, min(width, 490)):
        r, g, b = rgb(x, y)
        if r > 200 and g > 200 and b < 140: yellow += 1
        if pc_blue((r, g, b)): blue += 1
        if any_blue((r, g, b)): anyblue += 1
left = all(any_blue(rgb(x, y)) for x in (4, 10) for y in (60, 160, 260))
right = all(any_blue(rgb(x, y)) for x in (465, 472) for y in (60, 160, 260))
print(yellow, blue, anyblue, int(left), int(right))
PY
}
if command -v xterm >/dev/null && command -v Xvfb >/dev/null && command -v xwd >/dev/null &&
    command -v xdotool >/dev/null && command -v python3 >/dev/null; then
    XPIDS=()
    stop_x() { for p in "${XPIDS[@]}"; do kill "$p" >/dev/null 2>&1; done; }
    trap 'stop_x; cleanup' EXIT
    rm -f "$PRINTED"
    # Xvfb takes a free display of its own and names it when it is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XPIDS+=($!)
    for ((i = 0; i < 100; i++)); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
    # 80 x 25 cells of 6 x 13 pixels: the 4:3 picture (416 x 312) leaves
    # five columns on either side.
    xterm -ti vt340 -geometry 80x25+0+0 -fn fixed -bg black -fg white -b 0 \
        -xrm 'XTerm*numColorRegisters: 256' \
        -e sh -c "cd '$WORK/run' && unset KORVANE_GRAPHICS; KORVANE_PRINTER='$PRINTED' '$BUILD/korvane'; echo \$? > '$WORK/xterm-exit'" &
    XPIDS+=($!)
    shot_until() {
        for ((i = 0; i < 30; i++)); do
            xwd -root -silent >"$WORK/shot.xwd" 2>/dev/null
            read -r yellow blue anyblue left right < <(pixels_at "$WORK/shot.xwd")
            if eval "$1"; then return 0; fi
            sleep 0.5
        done
        return 1
    }
    shot_until '[ "$anyblue" -ge 50000 ] && [ "$yellow" -lt 50 ]' ||
        fail "sixel: the text screen did not appear in xterm"
    xdotool mousemove 100 100
    for k in F O Down Down Return M C; do
        xdotool key "$k"
        sleep 0.4
    done
    xdotool key P
    if shot_until '[ "$yellow" -ge 300 ] && [ "$blue" -ge 80000 ] && [ "$left" = 1 ] && [ "$right" = 1 ]'; then
        echo "sixel screenshot: $yellow yellow, $blue blue pixels; bars beside the picture blue"
        cp "$WORK/shot.xwd" "$BUILD/e2e_pattern_plots_sixel.xwd" 2>/dev/null
    else
        fail "sixel: polar plot not seen ($yellow yellow, $blue blue, bars left $left right $right)"
    fi
    xdotool key c
    shot_until '[ "$yellow" -lt 50 ]' || fail "sixel: the plot stays after C ($yellow yellow)"
    for k in M Escape Y; do
        sleep 0.4
        xdotool key "$k"
    done
    for ((i = 0; i < 100; i++)); do
        [ -s "$WORK/xterm-exit" ] && break
        sleep 0.1
    done
    [ "$(cat "$WORK/xterm-exit" 2>/dev/null)" = "0" ] || fail "sixel: the program did not end with 0"
    [ -e "$PRINTED" ] && fail "sixel: C printed"
else
    echo "xterm, Xvfb, xwd or xdotool not installed: sixel run skipped"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "pattern plots: all checks passed"
