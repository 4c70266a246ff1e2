#!/usr/bin/env bash
# Builds the Debian package korvanex_<version>_<arch>.deb into build/package/ through debian/, as a
# distribution would (dpkg-buildpackage: the release build, the tests without a display, lintian's
# expectations). The same commit gives the same bytes on every run: the time stamps are the last
# commit's (SOURCE_DATE_EPOCH), the build runs in a copy of the tree at a fixed place.
# Install it with: sudo apt install ./build/package/korvanex_*.deb
# KORVANEX_JOBS: how many jobs at once (as many as there are cores unless set); DEB_BUILD_OPTIONS
# is passed on (nocheck leaves the tests out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
output=build/package
version=$(dpkg-parsechangelog -S Version)
source_copy=$output/source/korvanex-$version
rm -rf "$output"
mkdir -p "$source_copy"
# The files of the tree as it stands (tracked or new, not ignored), without the build folders.
# Every file dated at the last commit (or, outside git, at the changelog's entry), so that nothing
# of the checkout's own time reaches the package.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  export SOURCE_DATE_EPOCH
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
    tar --null -T - --mtime="@$SOURCE_DATE_EPOCH" -cf - | tar -xf - -C "$source_copy"
else
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -S Timestamp)}
  export SOURCE_DATE_EPOCH
  tar --exclude=./build --exclude=./.git --mtime="@$SOURCE_DATE_EPOCH" -cf - . |
    tar -xf - -C "$source_copy"
fi
jobs=${KORVANEX_JOBS:-$(nproc)}
(cd "$source_copy" && dpkg-buildpackage -us -uc -b -j"$jobs" >../build.log 2>&1) || {
  tail -n 60 "$output/source/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole log is $output/source/build.log" >&2
  exit 1
}
cp "$output"/source/korvanex_"$version"_*.deb "$output"/
ls "$output"/korvanex_*.deb
