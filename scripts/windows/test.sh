#!/usr/bin/env bash
# Runs the Windows test executables of build-win/ under Wine, one process
# each, in a Wine prefix of our own, and ends with "N passed, N failed"
# counted over the test cases GoogleTest reports.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${ZF_WIN_BUILD_DIR:-$root/build-win}
. scripts/windows/wine-env.sh

if ! zf_wine_prefix_ready; then
  echo "wine: cannot make the prefix $WINEPREFIX"
  echo "0 passed, 1 failed"
  exit 1
fi

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for exe in "$build"/bin/*_tests.exe; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  if [ -n "${ZF_WIN_TESTS:-}" ] && ! grep -qE "$ZF_WIN_TESTS" <<<"$name"; then continue; fi
  echo "== $name"
  ZF_SOURCE_DIR="$root" wine "$exe" --gtest_brief=1 >"$log" 2>&1
  status=$?
  grep -E '^\[  (FAILED|PASSED) |^\[==========\]|Failure|error' "$log" | head -n 40
  ok=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log" | tail -n 1)
  bad=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$log" | tail -n 1)
  ok=${ok:-0}
  bad=${bad:-0}
  if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then
    echo "$name ended with status $status"
    tail -n 20 "$log"
    bad=1
  fi
  passed=$((passed + ok))
  failed=$((failed + bad))
done
echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
