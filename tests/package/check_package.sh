#!/usr/bin/env bash
# Makes a release package from a build tree, unpacks it into a scratch root (a .deb with
# dpkg -x, as it would land under /) and checks that exactly the files given land there, each
# of the kind `file` names: check_package.sh CPACK CPACK_CONFIG PATH=KIND...
set -euo pipefail
cpack=$1
config=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
shopt -s nullglob
packages=("$scratch"/out/*.deb "$scratch"/out/*.zip)
if [ "${#packages[@]}" -ne 1 ]; then
  echo "expected one package, cpack made: $(ls "$scratch/out")"
  exit 1
fi
package=${packages[0]}
echo "package: $(basename "$package")"

mkdir "$scratch/root"
case "$package" in
  *.deb) dpkg -x "$package" "$scratch/root" ;;
  *.zip) (cd "$scratch/root" && cmake -E tar xf "$package") ;;
esac

status=0
expected=()
for entry in "$@"; do
  path=${entry%%=*}
  kind=${entry#*=}
  expected+=("$path")
  if [ ! -f "$scratch/root/$path" ]; then
    echo "missing: $path"
    status=1
  elif ! file -b "$scratch/root/$path" | grep -qF "$kind"; then
    echo "$path is $(file -b "$scratch/root/$path"), not $kind"
    status=1
  fi
done
landed=$(cd "$scratch/root" && find . -type f -printf '%P\n' | sort)
extra=$(comm -23 <(echo "$landed") <(printf '%s\n' "${expected[@]}" | sort))
if [ -n "$extra" ]; then
  echo "not expected in the package:"
  echo "$extra"
  status=1
fi
exit "$status"
