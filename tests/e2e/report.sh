# What the shell tests share: reporting each check, and the verdict at the end.
# Source it, then call pass/fail for each check and finish "WHAT" last.
failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Fails at once when a tool is missing (scripts/setup.sh installs every one the tests use).
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "FAIL: $tool is missing (scripts/setup.sh installs it)"
      exit 1
    fi
  done
}
# Exits 1 after any failure.
finish() {
  if ((failures > 0)); then
    echo "$failures $1 test(s) failed"
    exit 1
  fi
  echo "all $1 tests passed"
  exit 0
}
