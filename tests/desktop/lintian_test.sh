#!/usr/bin/env bash
# Makes the .deb of this build in a temporary folder and has Debian's own
# checker look at it; fails on any error or warning it reports.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack made no package" >&2; exit 1; }
lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}"
echo "lintian OK: ${debs[*]##*/}"
