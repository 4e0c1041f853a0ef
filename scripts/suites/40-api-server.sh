#!/usr/bin/env bash
# The page served by `zenfold serve`, by `zenfold browser` (the browser
# mode) and, on its virtual host, by the Windows window's route table
# (zf-window-front), in Debian's Chromium (playwright-core from the page's
# node_modules). The server's own HTTP tests run with ctest.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"
. scripts/lib/own-config.sh

. scripts/lib/browser-suite.sh
require_browser_suite "$build" || exit 1

passed=0
failed=0
for script in serve_chromium.mjs browser_mode_chromium.mjs window_host_chromium.mjs; do
  program="$build/bin/zenfold"
  [ "$script" = window_host_chromium.mjs ] && program="$build/bin/zf-window-front"
  if [ ! -x "$program" ]; then
    echo "FAIL $script: $program is not built"
    failed=$((failed + 1))
    continue
  fi
  out=$(node "desktop/tests/api_browser/$script" "$program" "$build/screenshots")
  echo "$out" | grep -v -E '^[0-9]+ passed, [0-9]+ failed$'
  counts=$(echo "$out" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n 1)
  if [ -z "$counts" ]; then
    echo "FAIL $script ended without its count line"
    failed=$((failed + 1))
    continue
  fi
  passed=$((passed + $(echo "$counts" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$counts" | cut -d' ' -f3)))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
