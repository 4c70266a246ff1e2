#!/usr/bin/env bash
# The files installed beside the programs: the manual pages format without a warning and name
# every option of the window program, the desktop entry and the AppStream metainfo validate, and
# the Debian package's version is the program's.
# Usage: run_data_file_tests.sh SOURCE_DIR PATH_TO_KORVANEX
set -uo pipefail

source_dir=${1:?usage: run_data_file_tests.sh SOURCE_DIR PATH_TO_KORVANEX}
binary=${2:?usage: run_data_file_tests.sh SOURCE_DIR PATH_TO_KORVANEX}
source "$(dirname "$0")/report.sh"
require_tools man desktop-file-validate appstreamcli dpkg-parsechangelog

for page in "$source_dir"/data/man/*.6; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] && pass "$(basename "$page"): no warnings" ||
    fail "$(basename "$page"): $warnings"
done

# Every option the window program knows has its entry under OPTIONS.
page=$source_dir/data/man/korvanex.6
while read -r option; do
  roff=${option//-/\\-}
  if grep -qxF ".B $roff" "$page" || grep -qF ".BI $roff " "$page"; then
    pass "korvanex.6 describes $option"
  else
    fail "korvanex.6 has no .TP entry for $option"
  fi
done < <("$binary" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ')

output=$(desktop-file-validate "$source_dir/data/org.korvanex.korvanex.desktop" 2>&1)
[[ $? == 0 && -z $output ]] && pass "org.korvanex.korvanex.desktop validates" ||
  fail "org.korvanex.korvanex.desktop: $output"

output=$(appstreamcli validate --no-net "$source_dir/data/org.korvanex.korvanex.metainfo.xml" 2>&1)
[[ $? == 0 ]] && pass "org.korvanex.korvanex.metainfo.xml validates" || fail "org.korvanex.korvanex.metainfo.xml: $output"

# The Debian package's version is the program's.
packaged=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
program=$("$binary" --version)
[[ "korvanex $packaged" == "$program" ]] && pass "debian/changelog names version $packaged" ||
  fail "debian/changelog names version $packaged, the program says '$program'"

finish "data file"
