#!/usr/bin/env bash
# Builds the save-file loader's fuzz target with the fuzz preset (clang) and runs it for a
# bounded time on a copy of the seed corpus. Any crash, sanitizer report, hang or broken
# invariant fails the run. Usage: run_loader_fuzz.sh [seconds]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz"

cd "$root"
mkdir -p "$build"
cmake --preset fuzz >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build --preset fuzz -j 6

# The committed seeds stay as they are; what the run finds goes into the copy.
corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$here"/corpus/* "$corpus"/

# Past the size cap (MAX_SAVE_FILE_BYTES, 1 MiB) and far past the 3,000 klots of about 8 bytes
# each that the seed three_thousand_klots.klot holds.
max_len=$(((1 << 20) + 4096))

cd "$build"
tests/fuzz/klotterin_loader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -dict="$here/save_file.dict" -print_final_stats=1 "$corpus"
