#!/usr/bin/env bash
# Every test, from a fresh machine: installs the packages, builds the Windows program and its
# unit tests, the Linux tests (which run the Windows program under Wine) and the benchmarks,
# then runs the Linux tests and the Windows unit tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

bash scripts/setup.sh

# The Windows program first: the Linux end-to-end tests run build/windows/Klotterin.exe.
cmake --preset windows
cmake --build --preset windows -j"$jobs"
cmake --preset linux
cmake --build --preset linux -j"$jobs"
# Built, not run, so that the benchmarks keep compiling.
cmake --preset bench
cmake --build --preset bench -j"$jobs"

# Both test runs report, even when the first one fails.
status=0
ctest --preset linux -j"$jobs" || status=1
ctest --preset windows -j"$jobs" || status=1
exit "$status"
