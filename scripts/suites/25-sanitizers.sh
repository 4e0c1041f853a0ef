#!/usr/bin/env bash
# The whole C++ test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report fails the test that triggered it.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_ASAN_BUILD_DIR:-build-asan}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
. scripts/lib/step.sh
if ! timed "build $build" eval 'cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZF_SANITIZE=ON -DZF_WITH_WINDOW=OFF \
        -DZF_WITH_UI=OFF -DZF_BUILD_BENCHMARKS=OFF >/dev/null && cmake --build "$build"'; then
  echo "sanitizer build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
ZF_BUILD_DIR="$build" exec bash scripts/suites/20-native.sh
