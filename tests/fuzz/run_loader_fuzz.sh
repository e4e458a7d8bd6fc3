#!/usr/bin/env bash
# Builds the save-file loader's fuzz target with clang into its own build folder and runs it
# for a bounded time on a copy of the seed corpus. Any crash, sanitizer report, hang or
# broken invariant fails the run. Usage: run_loader_fuzz.sh [build folder] [seconds]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build/loader_fuzz}"
seconds="${2:-60}"

mkdir -p "$build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j 6

# The committed seeds stay as they are; what the run finds goes into the copy.
corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$here"/corpus/* "$corpus"/

cd "$build"
./klotterin_loader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -dict="$here/save_file.dict" -print_final_stats=1 "$corpus"
