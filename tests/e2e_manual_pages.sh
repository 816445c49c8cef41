#!/usr/bin/env bash
# The manual page of korvane-calc covers every subcommand its --help names:
# each is in the SYNOPSIS and has its own entry in the DESCRIPTION.
# Usage: e2e_manual_pages.sh BUILD_DIR SOURCE_DIR
set -u

BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
if ! command -v man >/dev/null 2>&1 || ! man -l "$SOURCE/man/korvane-calc.1" >/dev/null 2>&1; then
    echo "SKIP: man is not installed"
    exit 77
fi
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

usage=$("$BUILD/korvane-calc" --help) || fail "korvane-calc --help failed"
commands=$(printf '%s\n' "$usage" | sed -n 's/^\(Usage:\)\{0,1\} *korvane-calc \([a-z][a-z0-9]*\)\b.*/\2/p' | sort -u)
[ -n "$commands" ] || fail "--help names no subcommand"
page=$(MANWIDTH=200 man -l "$SOURCE/man/korvane-calc.1" 2>/dev/null | col -b)
synopsis=$(printf '%s\n' "$page" | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p')
description=$(printf '%s\n' "$page" | sed -n '/^DESCRIPTION/,/^EXIT STATUS/p')
for command in $commands; do
    printf '%s\n' "$synopsis" | grep -q "korvane-calc  *$command\b" ||
        fail "the SYNOPSIS lacks korvane-calc $command"
    printf '%s\n' "$description" | grep -Eq "^ {7}korvane-calc $command\b" ||
        fail "the DESCRIPTION has no entry for korvane-calc $command"
done

if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures"
    exit 1
fi
echo "PASS ($(echo $commands))"
