#!/usr/bin/env bash
# The browser tests: the web build (scripts/web.sh) in Debian's headless Chromium, and the web core
# under Node.js against the native headless runner. Installs Chromium and the test's npm packages.
# usage: tests/web/run.sh [TEST_FILE...]   (default: every *_test.mjs here)
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh --browser
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

export KORVANEX_HEADLESS=${KORVANEX_HEADLESS:-build/test/korvanex-headless}
if [[ ! -x $KORVANEX_HEADLESS ]]; then
  echo "web tests: no native runner at $KORVANEX_HEADLESS (build it first, e.g. scripts/test.sh)" >&2
  exit 1
fi
if (($# == 0)); then set -- tests/web/*_test.mjs; fi
node --test --test-concurrency=1 "$@"
