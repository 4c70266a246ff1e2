#!/usr/bin/env bash
# Builds the Debian package twice from the same tree and checks that both runs give the same bytes.
# The first run is the full one (with the tests at build time) and leaves its package in
# build/package/ as scripts/package.sh does; the second leaves the tests out, which changes
# nothing of what is packaged.
# usage: tests/builds/package_reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scripts/package.sh
first=$(ls build/package/korvanex_*.deb)
cp "$first" "$work/first.deb"
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" scripts/package.sh >/dev/null
if cmp -s "$work/first.deb" "$first"; then
  echo "ok: two runs of scripts/package.sh give the same $(basename "$first") ($(sha256sum <"$first" | cut -c1-16))"
  exit 0
fi
echo "FAIL: two runs of scripts/package.sh give different packages" >&2
# What differs: the members, then the files inside.
for run in first second; do
  deb=$work/first.deb
  [[ $run == second ]] && deb=$first
  mkdir -p "$work/$run"
  dpkg-deb -R "$deb" "$work/$run"
  dpkg-deb -c "$deb" >"$work/$run.list"
done
diff "$work/first.list" "$work/second.list" >&2 || true
diff -r "$work/first" "$work/second" >&2 || true
exit 1
