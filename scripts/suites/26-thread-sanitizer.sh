#!/usr/bin/env bash
# The tests of the network, store and Steam code (the shared HTTP client, the
# eight-thread name lookups and their caches, appinfo.vdf read and walked on
# several threads, the library scan reading it beside the manifests) built with ThreadSanitizer
# (clang-14). ThreadSanitizer cannot see inside libcurl, OpenSSL or the test
# server's library, which are not built with it (scripts/lib/tsan-suppressions.txt);
# the many-thread stress test of the client covers that side in every build.
# Any report fails the test that triggered it.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_TSAN_BUILD_DIR:-build-tsan}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/lib/tsan-suppressions.txt"
. scripts/lib/step.sh
if ! timed "build $build" eval 'CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZF_TSAN=ON -DZF_WITH_WINDOW=OFF -DZF_WITH_UI=OFF -DZF_BUILD_BENCHMARKS=OFF >/dev/null &&
      cmake --build "$build" --target zf-net_tests zf-store_tests zf-steam_tests'; then
  echo "thread sanitizer build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
out=$(mktemp)
# Only the three test programs above are built; the placeholders that CMake
# lists for the others are left out.
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300 -E '_NOT_BUILT' 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$out" | tail -n 1)
rm -f "$out"
if [ -z "$line" ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
all=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
echo "$((all - failed)) passed, ${failed} failed"
exit "$status"
