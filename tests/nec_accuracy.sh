#!/bin/bash
# The accuracy of the engine's two models against NEC-2.
#   tests/nec_accuracy.sh BUILD_DIR          prints the table (models vs the stored NEC-2 figures)
#   tests/nec_accuracy.sh BUILD_DIR --store  reruns nec2c on every design and rewrites
#                                            tests/nec_reference_table.h from its figures
set -euo pipefail
build=${1:?build directory}
source=$(cd "$(dirname "$0")/.." && pwd)
test=$build/engine_moment_method_test
[ -x "$test" ] || { echo "no $test: build first" >&2; exit 1; }
if [ "${2:-}" = "--store" ]; then
    command -v nec2c > /dev/null || { echo "nec2c is not installed" >&2; exit 77; }
    rows=$(KORVANE_NEC_TABLE=1 "$test" --gtest_filter='*AccuracyAgainstNec2' | grep '^    {"')
    head -n 7 "$source/tests/nec_reference_table.h" > "$source/tests/nec_reference_table.h.new"
    printf '%s\n};\n' "$rows" >> "$source/tests/nec_reference_table.h.new"
    mv "$source/tests/nec_reference_table.h.new" "$source/tests/nec_reference_table.h"
    echo "tests/nec_reference_table.h: $(echo "$rows" | wc -l) designs"
else
    "$test" --gtest_filter='*AccuracyAgainstNec2' | grep -v '^\[\|^Note\|^Running\|^$'
fi
