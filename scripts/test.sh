#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds everything and runs every
# test suite. Each suite in scripts/suites/ prints "N passed, N failed" as its
# last such line; this script sums them and ends with the same line.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Wall time of every step (setup, builds, suites), printed together before the
# final count so that each log shows where the time went. Suites that build a
# tree of their own print "step: NAME N s" lines, which are gathered too.
steps=$(mktemp)
trap 'rm -f "$steps"' EXIT
step_started=0
step_begin() { step_started=$(date +%s); }
step_end() { echo "step: $1 $(($(date +%s) - step_started)) s" | tee -a "$steps"; }
print_steps() {
  echo "== time per step (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
  sed 's/^step: /   /' "$steps"
}

step_begin
bash scripts/setup-deps.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }
step_end setup

# Let the compiler cache serve a clone in any folder.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

export ZF_BUILD_DIR="${ZF_BUILD_DIR:-$root/build}"
echo "== build"
step_begin
if ! { cmake -S . -B "$ZF_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build "$ZF_BUILD_DIR"; }; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
step_end build

total_passed=0
total_failed=0
for suite in scripts/suites/*.sh; do
  [ -f "$suite" ] || continue
  name=$(basename "$suite" .sh)
  echo "== suite $name"
  log=$(mktemp)
  step_begin
  bash "$suite" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  grep -E '^step: ' "$log" >>"$steps"
  step_end "suite $name"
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

print_steps
echo "${total_passed} passed, ${total_failed} failed"
[ "$total_failed" -eq 0 ]
