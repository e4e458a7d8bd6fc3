#!/usr/bin/env bash
# What Debian's tools say of the package: lintian with no error and no warning but those the
# README explains (passed as tags to suppress), the AppStream metadata with its desktop entry,
# the desktop entry itself, and the manual page as man renders it.
#   check_debian.sh PACKAGE.deb [TAG...]
set -euo pipefail
package=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

suppress=()
if [ "$#" -gt 0 ]; then suppress=(--suppress-tags "$(IFS=,; echo "$*")"); fi
lintian --fail-on error,warning --pedantic "${suppress[@]}" "$package" || {
  echo "lintian: errors or warnings above"
  status=1
}

dpkg -x "$package" "$scratch/root"
appstreamcli validate-tree --pedantic --no-net "$scratch/root" || status=1
for entry in "$scratch"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || status=1
done
for page in "$scratch"/root/usr/share/man/man*/*.gz; do
  warnings=$(zcat "$page" | MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "man --warnings on $(basename "$page"):"
    echo "$warnings"
    status=1
  fi
done
exit "$status"
