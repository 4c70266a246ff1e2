#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error or warning, nor AppStream in its
# tree, `apt install ./PACKAGE` installs it, the installed programs run, and removing it leaves
# none of its files. Needs root; it changes the machine (CI's is fresh).
# Usage: run_installed_tests.sh PATH_TO_KORVANEX.deb
set -uo pipefail

package=$(realpath "${1:?usage: run_installed_tests.sh PATH_TO_KORVANEX.deb}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/report.sh"
require_tools lintian apt-get dpkg desktop-file-validate man appstreamcli

lintian --fail-on error,warning "$package" >"$work/lintian.txt" 2>&1
status=$?
[[ $status == 0 ]] && pass "lintian: no errors or warnings" || fail "lintian: $(cat "$work/lintian.txt")"
grep -E "^[EW]:" "$work/lintian.txt" | sed 's/^/  lintian: /'

# The package's own files as a tree: AppStream finds the component, its desktop entry and icon,
# with nothing to warn about.
dpkg-deb -x "$package" "$work/tree"
output=$(appstreamcli validate-tree --no-net --explain "$work/tree" 2>&1)
if [[ $? == 0 ]] && ! grep -qE "^ *[EW]: " <<<"$output"; then
  pass "appstreamcli validate-tree: no errors or warnings"
else
  fail "appstreamcli validate-tree: $output"
fi

# --reinstall: a package of the same version left by an earlier run is replaced by this one.
if ! DEBIAN_FRONTEND=noninteractive apt-get install --reinstall -y -qq "$package" >"$work/apt.txt" 2>&1; then
  fail "apt install $(basename "$package"): $(cat "$work/apt.txt")"
  exit 1
fi
pass "apt install $(basename "$package")"
files=$(dpkg -L korvanex)

version=$(/usr/games/korvanex --version 2>&1)
[[ $? == 0 && $version == "korvanex "* ]] && pass "installed korvanex --version: $version" ||
  fail "installed korvanex --version: $version"

# The intro ends with a key, Esc on the title screen ends the program.
printf '10 press space\n60 press esc\n' >"$work/quit.txt"
(cd "$work" && env HOME="$work/home" /usr/games/korvanex-headless --script quit.txt \
  --until-tick 600 >"$work/headless.txt" 2>&1)
status=$?
[[ $status == 0 ]] && pass "installed korvanex-headless: intro, title, Esc: exit code 0" ||
  fail "installed korvanex-headless: exit code $status: $(cat "$work/headless.txt")"

for file in /usr/share/applications/org.korvanex.korvanex.desktop \
  /usr/share/metainfo/org.korvanex.korvanex.metainfo.xml /usr/share/icons/hicolor/scalable/apps/korvanex.svg /usr/share/man/man6/korvanex.6.gz \
  /usr/share/man/man6/korvanex-headless.6.gz /usr/share/doc/korvanex/copyright; do
  [[ -s $file ]] && pass "installed: $file" || fail "not installed: $file"
done
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/korvanex.png
  # The PNG's width and height, big-endian at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ $width == "$size" && $height == "$size" ]] && pass "icon ${size}x${size}" ||
    fail "icon $icon is ${width:-?}x${height:-?}"
  # The colour type at byte 25: 6 is RGB with an alpha channel (its background transparent).
  colour_type=$(od -An -tu1 -j25 -N1 "$icon" 2>/dev/null | tr -d ' ')
  [[ $colour_type == 6 ]] && pass "icon ${size}x${size} has an alpha channel" ||
    fail "icon $icon has colour type ${colour_type:-?}, no alpha channel"
done
output=$(desktop-file-validate /usr/share/applications/org.korvanex.korvanex.desktop 2>&1)
[[ -z $output ]] && pass "installed desktop entry validates" || fail "desktop entry: $output"
page=$(MANWIDTH=80 man --warnings -E UTF-8 6 korvanex 2>&1 >/dev/null)
[[ -z $page ]] && man -w 6 korvanex >/dev/null 2>&1 && pass "man 6 korvanex" ||
  fail "man 6 korvanex: $page"

if DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvanex >"$work/apt.txt" 2>&1; then
  left=0
  while read -r file; do
    [[ -f $file ]] && left=$((left + 1))
  done <<<"$files"
  [[ $left == 0 ]] && pass "apt remove korvanex: no file left" ||
    fail "apt remove korvanex: $left files left"
else
  fail "apt remove korvanex: $(cat "$work/apt.txt")"
fi

finish "package"
