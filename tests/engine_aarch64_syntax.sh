#!/usr/bin/env bash
# The engine's sources compiled for aarch64, syntax only, with and without
# SLEEF: no x86-only code outside the architecture tests. Needs clang++ and
# the aarch64 C and C++ headers (Debian: libc6-dev-arm64-cross,
# libstdc++-12-dev-arm64-cross); exits 77 (skipped) without them.
# Usage: engine_aarch64_syntax.sh SOURCE_DIR
set -u
SOURCE=$(cd "$1" && pwd)
CXX=${CLANGXX:-clang++}
TARGET=(--target=aarch64-linux-gnu -std=c++20 -fsyntax-only -Wall -Wextra -I "$SOURCE")

if ! command -v "$CXX" >/dev/null 2>&1; then
    echo "no $CXX: skipped"
    exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
printf '#include <cmath>\n#include <vector>\n' >"$WORK/probe.cpp"
if ! "$CXX" "${TARGET[@]}" "$WORK/probe.cpp" 2>"$WORK/probe.txt"; then
    echo "$CXX cannot compile for aarch64 here (headers missing?): skipped"
    sed 's/^/    | /' "$WORK/probe.txt" | head -5
    exit 77
fi

# sleef.h of this machine, alone in a folder of its own (its declarations
# for other processors stand behind their own tests).
variants=("without SLEEF:")
sleef=$(printf '#include <sleef.h>\n' | "${CXX}" -x c++ -E -M - 2>/dev/null | tr ' \\' '\n\n' | grep '/sleef\.h$' | head -n 1)
if [ -n "$sleef" ]; then
    mkdir "$WORK/sleef"
    ln -s "$sleef" "$WORK/sleef/sleef.h"
    variants+=("with SLEEF:-DKORVANE_HAVE_SLEEF=1 -isystem $WORK/sleef")
else
    echo "sleef.h not found: the engine is checked without SLEEF only"
fi

failures=0
checked=0
for source in "$SOURCE"/engine/*.cpp; do
    for variant in "${variants[@]}"; do
        what=${variant%%:*}
        read -r -a flags <<<"${variant#*:}"
        if ! "$CXX" "${TARGET[@]}" "${flags[@]}" "$source" 2>"$WORK/out.txt"; then
            echo "FAIL: ${source#"$SOURCE"/} for aarch64 $what"
            sed 's/^/    | /' "$WORK/out.txt" | head -20
            failures=$((failures + 1))
        fi
        checked=$((checked + 1))
    done
done
if [ "$checked" -eq 0 ]; then
    echo "FAIL: no engine sources found in $SOURCE/engine"
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "$failures of $checked compilations failed"
    exit 1
fi
echo "all $checked compilations passed"
