#!/usr/bin/env bash
# The C++ unit and integration tests of the main build.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"
out=$(mktemp)
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$out" | tail -n 1)
rm -f "$out"
if [ -z "$line" ]; then
  if grep -q 'No tests were found' /dev/null; then :; fi
  echo "0 passed, $([ "$status" -eq 0 ] && echo 0 || echo 1) failed"
  exit "$status"
fi
failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
all=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
echo "$((all - failed)) passed, ${failed} failed"
exit "$status"
