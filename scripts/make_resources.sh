#!/usr/bin/env bash
# Rebuilds the icons and click sounds in resources/ from tools/make_resources.cpp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -ffp-contract=off -I "$root" -o "$tmp/make_resources" "$root/tools/make_resources.cpp"
"$tmp/make_resources" "$root/resources"
