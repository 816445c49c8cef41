#!/usr/bin/env bash
# The README's worked korvane-calc examples, run exactly as written (in a copy
# of the run folder, with the built korvane-calc first on the PATH): each
# command succeeds, prints the README's "Model:" and "Written:" lines, and
# every design it writes reads back.
# Usage: e2e_readme_examples.sh BUILD_DIR SOURCE_DIR
set -u

BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
[ -x "$BUILD/korvane-calc" ] || { echo "no korvane-calc in $BUILD"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$SOURCE"/run/*.KVN "$WORK"/
export PATH="$BUILD:$PATH"

fail() { echo "FAIL: $*"; exit 1; }

# Each example: the command (continuation lines joined) and the lines of its
# shown output, up to the next command or the end of the indented block.
python3 - "$SOURCE/README.md" "$WORK/examples" <<'EOF' || fail "README not parsed"
import os, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
out = sys.argv[2]
os.makedirs(out)
n = 0
i = 0
while i < len(lines):
    line = lines[i]
    if line.startswith("    $ korvane-calc "):
        command = line[len("    $ "):]
        while command.endswith("\\"):
            i += 1
            command = command[:-1].rstrip() + " " + lines[i].strip()
        shown = []
        i += 1
        while i < len(lines) and lines[i].startswith("    ") and not lines[i].startswith("    $ "):
            shown.append(lines[i][4:])
            i += 1
        n += 1
        with open(os.path.join(out, "%02d.cmd" % n), "w") as f:
            f.write(command + "\n")
        with open(os.path.join(out, "%02d.out" % n), "w") as f:
            f.write("\n".join(shown) + "\n")
        continue
    i += 1
EOF

count=0
cd "$WORK" || exit 1
for cmd in examples/*.cmd; do
    shown=${cmd%.cmd}.out
    command=$(cat "$cmd")
    output=$(bash -c "$command" 2>"$WORK/stderr") || fail "status $? from: $command: $(cat "$WORK/stderr")"
    checked=0
    while IFS= read -r want; do
        case "$want" in
            Model:* | Written:*)
                printf '%s\n' "$output" | grep -qxF -- "$want" || fail "$command: no line \"$want\""
                checked=$((checked + 1))
                ;;
        esac
    done <"$shown"
    [ "$checked" -ge 1 ] || fail "$command: the README shows no Model: line"
    # The design written reads back.
    out=$(printf '%s\n' "$command" | sed -n 's/.*--out \([^ ]*\).*/\1/p')
    if [ -n "$out" ]; then
        korvane-calc "$out" >/dev/null || fail "$out does not read back"
    fi
    count=$((count + 1))
done
[ "$count" -ge 4 ] || fail "only $count examples found in the README"
echo "PASS: $count README examples"
