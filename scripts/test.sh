#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds everything and runs every
# test suite. Each suite in scripts/suites/ prints "N passed, N failed" as its
# last such line; this script sums them and ends with the same line.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup-deps.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }

# Let the compiler cache serve a clone in any folder.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

export ZF_BUILD_DIR="${ZF_BUILD_DIR:-$root/build}"
echo "== build"
if ! { cmake -S . -B "$ZF_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build "$ZF_BUILD_DIR"; }; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

total_passed=0
total_failed=0
for suite in scripts/suites/*.sh; do
  [ -f "$suite" ] || continue
  name=$(basename "$suite" .sh)
  echo "== suite $name"
  log=$(mktemp)
  bash "$suite" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  counts=$(grep -E '^([A-Za-z-]+: )?[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  rm -f "$log"
  passed=$(printf '%s' "$counts" | sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed, ([0-9]+) failed.*/\2/')
  failed=$(printf '%s' "$counts" | sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed, ([0-9]+) failed.*/\3/')
  [ -n "$passed" ] || passed=0
  [ -n "$failed" ] || failed=0
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    echo "suite $name exited with status $status"
    failed=1
  fi
  echo "-- $name: $passed passed, $failed failed"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
done

echo "${total_passed} passed, ${total_failed} failed"
[ "$total_failed" -eq 0 ]
