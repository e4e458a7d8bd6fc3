#!/usr/bin/env bash
# The headless driver keeps its scene where its help says: read from and written back to
# $XDG_DATA_HOME/Klotterin/gamestate.klot, left alone by --fresh and --load; and a named pipe
# in any place it reads is refused at once with what it is.
# Usage: scene_folder.sh DRIVER
set -euo pipefail

driver="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
folder="$XDG_DATA_HOME/Klotterin"
cd "$work"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
run() {
    # A driver that blocked would never come back.
    timeout 60 "$driver" --frames 5 --out "$work/frame.png" "$@"
}

run >/dev/null
[[ -f "$folder/gamestate.klot" ]] || fail "a first run wrote no $folder/gamestate.klot"

printf '~g 1\r\n~d 0\r\n0 115 900 1779908 \r\n1 100 900 1779908 \r\n-1\r\n0 1 -1 -1 -1\r\n1 -1 -1 0 -1\r\n' \
    >"$folder/gamestate.klot"
out="$(run)"
[[ "$out" == *", 2 klots,"* ]] || fail "the next run did not read the saved scene: $out"
grep -q '^~g 1' "$folder/gamestate.klot" || fail "the scene was not written back"

before="$(cat "$folder/gamestate.klot")"
run --fresh >/dev/null
run --load "$folder/gamestate.klot" --gravity >/dev/null
[[ "$(cat "$folder/gamestate.klot")" == "$before" ]] || fail "--fresh or --load changed the default save file"

rm "$folder/gamestate.klot"
mkfifo "$folder/gamestate.klot"
if run 2>"$work/err" >/dev/null; then
    fail "a named pipe as the default save file gave no failure"
fi
grep -q "Is a named pipe, not a file" "$work/err" || fail "the pipe was not named: $(cat "$work/err")"
if run --load "$folder/gamestate.klot" 2>"$work/err" >/dev/null; then
    fail "--load of a named pipe succeeded"
fi
grep -q "Is a named pipe, not a file" "$work/err" || fail "--load did not name the pipe: $(cat "$work/err")"
rm "$folder/gamestate.klot"

mkfifo "$work/gamestate.klot"
run >/dev/null 2>&1 || fail "a named pipe in the working directory kept the driver from its scene"
echo "passed"
