#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 30) on its
# committed seed corpus (tests/fuzz/corpus/NAME, only read; new inputs go to a
# scratch folder). Fails on the first finding, whose input is kept in
# BUILD/findings; add it to the corpus once it is fixed.
# Usage: run_fuzzers.sh [SECONDS] [NAME...]
# Environment: KORVANE_FUZZ_BUILD (default build-fuzz in the source folder),
# JOBS (build jobs, default 6).
set -euo pipefail

source=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
shift || true
build=${KORVANE_FUZZ_BUILD:-$source/build-fuzz}

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
    echo "SKIP: clang++ is not installed (apt-get install clang libclang-rt-14-dev)"
    exit 77
fi

cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DKORVANE_FUZZ=ON \
    -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target fuzzers

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in "$source"/tests/fuzz/fuzz_*.cpp; do
        names+=("$(basename "$src" .cpp)")
    done
fi

mkdir -p "$build/findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${names[@]}"; do
    corpus="$source/tests/fuzz/corpus/$name"
    mkdir -p "$scratch/$name"
    echo "== $name: $seconds s"
    if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "$scratch/$name" "$corpus" 2>"$scratch/$name.log"; then
        tail -n 60 "$scratch/$name.log"
        failed+=("$name")
    else
        grep -E "^(stat::number_of_executed_units|Done)" "$scratch/$name.log" || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: findings in ${failed[*]} (inputs in $build/findings)"
    exit 1
fi
echo "PASS: ${#names[@]} fuzzers, $seconds s each, no findings"
