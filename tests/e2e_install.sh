#!/usr/bin/env bash
# The installed program: cmake --install into a folder of its own, the files
# where they belong, --help and --version without a terminal, korvane FILE
# started in an empty folder (the design opened, the installed help file
# read), and the uninstall the README gives.
# Usage: e2e_install.sh BUILD_DIR SOURCE_DIR
set -u

. "$2/tests/tmux_session.sh"
start_session install
PREFIX="$WORK/prefix"

if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1; then
    fail "cmake --install failed"
    sed 's/^/    | /' "$WORK/install.log"
    exit 1
fi
for file in bin/korvane bin/korvane-calc share/korvane/KORVANE.HLP share/korvane/REF144.KVN \
    share/korvane/YAGI6M2.KVN share/korvane/BEAM20M.KVN share/man/man1/korvane.1 \
    share/man/man1/korvane-calc.1; do
    [ -f "$PREFIX/$file" ] || fail "not installed: $file"
done
[ -x "$PREFIX/bin/korvane" ] || fail "bin/korvane is not executable"
head -n 1 "$PREFIX/share/man/man1/korvane.1" | grep -q '^\.TH KORVANE 1' || fail "korvane.1 is no manual page"
head -n 1 "$PREFIX/share/man/man1/korvane-calc.1" | grep -q '^\.TH KORVANE-CALC 1' ||
    fail "korvane-calc.1 is no manual page"

# --help and --version print and end, with no terminal at all.
out=$("$PREFIX/bin/korvane" --version </dev/null 2>&1)
[ "$out" = "korvane 4.1" ] || fail "--version printed '$out'"
out=$("$PREFIX/bin/korvane" --help </dev/null 2>&1)
status=$?
[ $status -eq 0 ] || fail "--help ended with $status"
printf '%s\n' "$out" | grep -q '^Usage: korvane \[FILE\]' || fail "--help printed '$out'"
"$PREFIX/bin/korvane-calc" "$PREFIX/share/korvane/REF144.KVN" | grep -q '^Gain: 7.54 dBi' ||
    fail "installed korvane-calc does not evaluate the installed example"

# korvane FILE in an empty folder: the design is on the home screen, and
# Help shows the installed help file (there is none in the folder).
mkdir "$WORK/empty"
"${TM[@]}" new-session -d -s main -x 80 -y 25 \
    "cd '$WORK/empty' && '$PREFIX/bin/korvane' '$PREFIX/share/korvane/YAGI6M2.KVN'; \
     echo \"EXITED \$?\"; sleep 60"
expect_screen "KORVANE  version 4.1" "start with a file"
expect_screen "6 ELEMENT 2 METRE YAGI" "the design named at start is opened"
expect_screen "PREFIX\\SHARE\\KORVANE\\YAGI6M" "the file name (its DOS name) on the home screen"
expect_screen "Open, Save, or Print a file" "main bar after start"
keys H
expect_screen "KORVANE 4.1  -  HELP" "the installed help file is shown"
keys End
expect_screen "Open, Save, or Print a file" "back from Help"
keys q y
expect_screen "EXITED 0" "program end"
[ -e "$WORK/empty/KORVANE.HLP" ] && fail "a help file was put into the start folder"

# The README's uninstall: every file the install wrote is removed again.
xargs rm -f <"$BUILD/install_manifest.txt"
for file in bin/korvane bin/korvane-calc share/korvane/KORVANE.HLP share/man/man1/korvane.1; do
    [ -e "$PREFIX/$file" ] && fail "left after the uninstall: $file"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
