#!/usr/bin/env bash
# Builds the Debian package korvanex_<version>_<arch>.deb into build/package/ with CPack, hardened
# with Debian's build flags; its dependencies come from dpkg-shlibdeps.
# Install it with: sudo apt install ./build/package/korvanex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
build_dir=build/package
# Debian's flags with all its hardening (stack protector, fortified functions, position-independent
# executables, full RELRO with immediate binding), as in its own packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
scripts/release_build.sh "$build_dir" -DKORVANEX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DKORVANEX_DEBIAN_DOCS=ON -DCMAKE_INSTALL_PREFIX=/usr
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/korvanex_*.deb
