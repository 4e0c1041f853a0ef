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
background_jobs=()
cleanup() {
  local job
  for job in "${background_jobs[@]+"${background_jobs[@]}"}"; do kill -- -"$job" 2>/dev/null; done
  rm -f "$steps" "$steps".win-*
}
trap cleanup EXIT
. scripts/lib/step.sh
step_end() {
  step_line "$1"
  echo "$step_text" >>"$steps"
}
print_steps() {
  echo "== time per step (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
  sed 's/^step: /   /' "$steps"
}

# in_background STATUS_FILE NAME COMMAND...: runs the command at the lowest
# priority in a session of its own (so that the whole job can be stopped if
# this script ends first), its output in STATUS_FILE.log. STATUS_FILE appears
# when it is done and holds its exit status, then its step line. Sets
# background_pid. The job is not a child of this script (started from a
# subshell that ends at once), or its CPU time would count in the step
# running when it ends.
in_background() {
  local status_file=$1 name=$2
  shift 2
  # A session of its own is also a scheduling group of its own, which the
  # kernel (with autogroups) shares the cores with equally whatever the nice
  # value of its processes: the group itself is set to the lowest priority.
  (setsid bash -c 'echo $$ >"$1.pid"
    . scripts/lib/step.sh
    echo 19 >/proc/self/autogroup 2>/dev/null || true
    status_file=$1 name=$2
    shift 2
    step_begin
    nice -n 19 "$@" >"$status_file.log" 2>&1
    status=$?
    step_line "$name" >/dev/null
    echo "$status $step_text" >"$status_file.tmp" && mv "$status_file.tmp" "$status_file"' \
    _ "$status_file" "$name" "$@" </dev/null >/dev/null 2>&1 &)
  background_pid=
  for _ in $(seq 1 100); do
    background_pid=$(cat "$status_file.pid" 2>/dev/null) && [ -n "$background_pid" ] && break
    sleep 0.05
  done
  [ -n "$background_pid" ] && background_jobs+=("$background_pid")
}

step_begin
bash scripts/setup-deps.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }
step_end setup

# Let the compiler cache serve a clone in any folder.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
# Room for every tree (release, sanitizers, fuzz, Windows) and a few clones.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-15G}"

export ZF_BUILD_DIR="${ZF_BUILD_DIR:-$root/build}"

# The Windows libraries do not depend on anything built here, and a cold build
# of them is mostly single-threaded configure and archive steps: build them in
# the background at the lowest priority while the Linux part runs, so that
# they take the cores only when the Linux build and suites leave them idle.
# The Windows suite waits for this job (scripts/suites/80-windows.sh).
cross_build=false
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 && [ -z "${ZF_WIN_DEPS_STATUS:-}" ]; then
  cross_build=true
  export ZF_WIN_DEPS_STATUS="$steps.win-deps"
  in_background "$ZF_WIN_DEPS_STATUS" "windows libraries (in the background)" bash scripts/windows/deps.sh
  export ZF_WIN_DEPS_PID=$background_pid
fi
echo "== build"
step_begin
if ! { cmake -S . -B "$ZF_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build "$ZF_BUILD_DIR"; }; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
step_end build

# The Windows build embeds the page the Linux build has just built and needs
# nothing else of it: it too runs in the background from here (after the
# libraries, whose lock it waits on), filling the cores the suites leave idle
# while browsers and servers wait. The Windows suite waits for it.
if $cross_build && [ -z "${ZF_WIN_BUILD_STATUS:-}" ]; then
  export ZF_WIN_BUILD_STATUS="$steps.win-build"
  in_background "$ZF_WIN_BUILD_STATUS" "build build-win (in the background, after the libraries)" bash scripts/windows/build.sh
  export ZF_WIN_BUILD_PID=$background_pid
fi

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
