#!/usr/bin/env bash
# Short libFuzzer runs of every parser of outside input (clang-14), seeded
# from the test data. One target counts as one test: it passes when the run
# ends without a crash, leak, timeout or sanitizer report.
# ZF_FUZZ_SECONDS sets the time per target (default 5).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="${ZF_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${ZF_FUZZ_SECONDS:-5}"
. scripts/lib/step.sh
# Only the fuzz targets and what they link are built, at -O1 with line tables
# only: coverage guidance needs the instrumentation, not the optimiser, and a
# crash still names every frame. A third less work than the whole tree at -O2 -g.
if ! timed "build $build" eval 'CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DZF_FUZZ=ON -DZF_BUILD_TESTS=OFF -DZF_BUILD_BENCHMARKS=OFF -DZF_WITH_WINDOW=OFF -DZF_WITH_UI=OFF >/dev/null &&
      cmake --build "$build" --target zf-fuzzers'; then
  echo "fuzz build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  corpus="$work/$name"
  mkdir -p "$corpus"
  # Seeds: every file of the test data beside the target's source, so each
  # run starts from real files the program reads.
  source=$(find core desktop -name "${name}_fuzz.cpp" | head -n 1)
  if [ -n "$source" ] && [ -d "$(dirname "$source")/testdata" ]; then
    find "$(dirname "$source")/testdata" -type f -size -1M -print0 |
      while IFS= read -r -d '' seed; do cp "$seed" "$corpus/$(echo "$seed" | md5sum | cut -c1-16)"; done
  fi
  # A target names flags of its own on a "libFuzzer flags:" comment line
  # (a length limit that reaches its largest seed).
  flags=()
  if [ -n "$source" ]; then
    read -r -a flags <<<"$(sed -n 's|^// libFuzzer flags: ||p' "$source" | head -n 1)"
  fi
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name-" \
       "${flags[@]}" "$corpus" >"$work/$name.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -Eo '^#[0-9]+' "$work/$name.log" | tail -n 1 | tr -d '#') runs)"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"
    tail -n 40 "$work/$name.log"
    failed=$((failed + 1))
  fi
done
echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
