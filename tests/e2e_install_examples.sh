#!/usr/bin/env bash
# The installation takes the named example files of run/ only: a design a
# user saved in run/ (while using ./start) is neither installed nor shown by
# git status, and the named files stay tracked. The source is copied (its
# tracked files) so that the checkout is never written to.
# Usage: e2e_install_examples.sh BUILD_DIR SOURCE_DIR
set -u

SOURCE=$(cd "$2" && pwd)
if ! command -v git >/dev/null 2>&1 || ! git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1; then
    echo "SKIP: the source is not a git checkout"
    exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir "$WORK/src"
git -C "$SOURCE" ls-files -z | (cd "$SOURCE" && xargs -0 tar cf -) | tar xf - -C "$WORK/src"
printf 'QZ5ORB KORVANE FILE\r\n' >"$WORK/src/run/MYBEAM.KVN"
printf 'QZ5ORB KORVANE FILE\r\n' >"$WORK/src/run/RESCUE3.KVN"
if ! cmake -S "$WORK/src" -B "$WORK/build" -DKORVANE_BENCH=OFF >"$WORK/cmake.log" 2>&1; then
    fail "cmake could not configure the copy"
    sed 's/^/    | /' "$WORK/cmake.log"
    exit 1
fi
# What cmake --install would put into share/korvane, read from the install
# script cmake generated.
installed=$(grep -o '/run/[^"]*' "$WORK/build/cmake_install.cmake" | sed 's|^/run/||' | sort | tr '\n' ' ')
expected="BEAM20M.KVN KORVANE.HLP REF144.KVN YAGI6M2.KVN "
[ "$installed" = "$expected" ] || fail "run/ files installed: '$installed', expected '$expected'"

# git: users' files in run/ are ignored, the named ones are not.
for name in MYBEAM.KVN RESCUE3.KVN KORVANE.OPT KORVANE.PRN notes.txt; do
    git -C "$SOURCE" check-ignore -q --no-index "run/$name" || fail "run/$name is not ignored"
done
for name in BEAM20M.KVN KORVANE.HLP REF144.KVN YAGI6M2.KVN; do
    git -C "$SOURCE" check-ignore -q --no-index "run/$name" && fail "run/$name is ignored"
done

if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures"
    exit 1
fi
echo "PASS"
