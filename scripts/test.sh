#!/usr/bin/env bash
# Every test, from a fresh machine: installs the packages, builds the Windows program and its
# unit tests (32 and 64 bit, by g++ and by clang), the Linux tests (which run the 32-bit
# Windows program under Wine) and the benchmarks, then runs the Linux tests and each Windows
# build's unit tests and release package check under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
windows_presets=(windows windows-x64 windows-clang windows-x64-clang)

bash scripts/setup.sh

# The Windows programs first: the Linux end-to-end tests run build/windows/Klotterin.exe.
for preset in "${windows_presets[@]}"; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
done
cmake --preset linux
cmake --build --preset linux -j"$jobs"
# Built, not run, so that the benchmarks keep compiling.
cmake --preset bench
cmake --build --preset bench -j"$jobs"

# Every test run reports, even when an earlier one fails.
status=0
ctest --preset linux -j"$jobs" || status=1
for preset in "${windows_presets[@]}"; do
  ctest --preset "$preset" -j"$jobs" || status=1
done
exit "$status"
