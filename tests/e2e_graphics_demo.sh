#!/usr/bin/env bash
# The graphics demo in tmux: the text screen, then the 640x350 screen with a
# line, a circle and a label shown as braille, then the text screen again,
# intact, and a clean end.
# Where xterm and Xvfb are installed, the same demo also runs in xterm -ti
# vt340 as a sixel image, and a screenshot of its window is checked.
# Usage: e2e_graphics_demo.sh BUILD_DIR SOURCE_DIR
set -u

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

BUILD=$(cd "$1" && pwd)
DEMO="$BUILD/graphics_demo"
export LC_ALL=C.UTF-8
if [ ! -x "$DEMO" ]; then
    echo "FAIL: $DEMO is missing"
    exit 1
fi

WORK=$(mktemp -d /tmp/korvane-gdemo-XXXXXX)
SOCKET="korvane-e2e-gdemo-$$"
printf 'set -g status off\n' >"$WORK/tmux.conf"
TM=(tmux -L "$SOCKET" -f "$WORK/tmux.conf")
XPIDS=()
cleanup() {
    "${TM[@]}" kill-server >/dev/null 2>&1
    for p in "${XPIDS[@]}"; do kill "$p" >/dev/null 2>&1; done
    rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

screen_text() { "${TM[@]}" capture-pane -p -t main; }
# Waits up to 10 s for a text on the screen.
wait_for() {
    for ((i = 0; i < 100; i++)); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}
braille_count() { screen_text | grep -oP '[\x{2801}-\x{28FF}]' | wc -l; }

"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "env KORVANE_GRAPHICS=braille '$DEMO'; echo DEMO-EXIT=\$?; sleep 60"

# 1. The text screen.
wait_for "PRESS A KEY FOR THE GRAPHICS SCREEN" || fail "the text screen did not appear"
screen_text | sed -n 2p | grep -q "^  KORVANE GRAPHICS DEMO *$" || fail "row 2 is not the title"

# 2. The graphics screen as braille, with its label as real characters.
"${TM[@]}" send-keys -t main x
wait_for "LINE AND CIRCLE" || fail "the label of the graphics screen did not appear"
many_dots() { [ "$(braille_count)" -ge 100 ]; }
for ((i = 0; i < 100; i++)); do many_dots && break; sleep 0.02; done
dots=$(braille_count)
[ "$dots" -ge 100 ] || fail "only $dots braille cells on the graphics screen"
screen_text | grep -q "PRESS A KEY" && fail "text of the text screen shows through the graphics"
# The circle: both its left and right sides cross the middle row (row 13).
middle=$(screen_text | sed -n 13p)
sides=$(printf '%s' "$middle" | grep -oP '[\x{2801}-\x{28FF}]' | wc -l)
[ "$sides" -ge 2 ] || fail "the middle row has $sides braille cells, the circle needs 2"

# 3. Back on the text screen, repainted completely: only its two lines remain.
"${TM[@]}" send-keys -t main x
wait_for "BACK ON THE TEXT SCREEN" || fail "the text screen did not come back"
for ((i = 0; i < 100; i++)); do [ "$(braille_count)" -eq 0 ] && break; sleep 0.02; done
[ "$(braille_count)" -eq 0 ] || fail "braille cells left on the text screen"
others=$(screen_text | grep -v -e "BACK ON THE TEXT SCREEN" -e "PRESS A KEY TO END" | tr -d ' \n')
[ -z "$others" ] || fail "left over on the text screen: $others"
screen_text | sed -n 4p | grep -q "^  PRESS A KEY TO END *$" || fail "row 4 is wrong"

# 4. The end.
"${TM[@]}" send-keys -t main x
wait_for "DEMO-EXIT=0" || fail "the demo did not end with status 0"

# 5. Sixel in xterm's VT340 emulation on a virtual X display, when the tools
# are installed (they are not installed by this script). The demo is not told
# the style: it has to find sixel by asking the terminal.
count_colours() {
    # Prints the pixels of the screenshot $1 that are yellow, red and PC blue.
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[0:100])
header, width, height, bpp, bpl, ncolours = f[0], f[4], f[5], f[11], f[12], f[19]
px = data[header + ncolours * 12:]
yellow = red = blue = anyblue = 0
for y in range(min(height, 400)):
    for x in range(min(width, 600)):
        o = y * bpl + x * (bpp // 8)
        b, g, r = px[o], px[o + 1], px[o + 2]
        if r > 200 and g > 200 and b < 140: yellow += 1
        elif r > 200 and g < 140 and b < 140: red += 1
        elif r < 40 and g < 40 and b > 150:
            anyblue += 1
            if b < 190: blue += 1
print(yellow, red, blue, anyblue)
PY
}
if command -v xterm >/dev/null && command -v Xvfb >/dev/null && command -v xwd >/dev/null &&
    command -v xdotool >/dev/null && command -v python3 >/dev/null; then
    # Xvfb takes a free display of its own and names it when it is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XPIDS+=($!)
    for ((i = 0; i < 100; i++)); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
    xterm -ti vt340 -geometry 80x25+0+0 -fn fixed -bg black -fg white \
        -xrm 'XTerm*numColorRegisters: 256' \
        -e sh -c "unset KORVANE_GRAPHICS; '$DEMO'; echo \$? > '$WORK/xterm-exit'" &
    XPIDS+=($!)
    # Waits up to 15 s until the screenshot passes the test given as a shell
    # expression over yellow, red, blue and anyblue.
    shot_until() {
        for ((i = 0; i < 30; i++)); do
            xwd -root -silent >"$WORK/shot.xwd" 2>/dev/null
            read -r yellow red blue anyblue < <(count_colours "$WORK/shot.xwd")
            if eval "$1"; then return 0; fi
            sleep 0.5
        done
        return 1
    }
    # The text screen (blue, no plot colours) first, so that the key is not
    # typed before the demo reads keys.
    shot_until '[ "$anyblue" -ge 50000 ] && [ "$red" -eq 0 ]' ||
        fail "sixel: the text screen did not appear in xterm"
    # Without a window manager the keys go to the window under the pointer.
    xdotool mousemove 100 100
    xdotool key x
    if shot_until '[ "$yellow" -ge 200 ] && [ "$red" -ge 200 ] && [ "$blue" -ge 50000 ]'; then
        echo "sixel screenshot: $yellow yellow, $red red, $blue blue pixels"
    else
        fail "sixel: no plot in the screenshot ($yellow yellow, $red red, $blue blue pixels)"
    fi
    xdotool key x
    shot_until '[ "$red" -eq 0 ] && [ "$anyblue" -ge 50000 ]' ||
        fail "sixel: the picture stays on the text screen ($red red pixels)"
    xdotool key x
    for ((i = 0; i < 100; i++)); do
        [ -s "$WORK/xterm-exit" ] && break
        sleep 0.1
    done
    [ "$(cat "$WORK/xterm-exit" 2>/dev/null)" = "0" ] || fail "sixel: the demo did not end with 0"
else
    echo "xterm, Xvfb, xwd or xdotool not installed: sixel run skipped"
    sixel_skipped=yes
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
if [ "${sixel_skipped:-no}" = yes ]; then
    echo "graphics demo: braille checks passed, sixel checks not run: skipped"
    exit 77
fi
echo "graphics demo: all checks passed"
