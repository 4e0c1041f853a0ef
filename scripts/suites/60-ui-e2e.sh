#!/usr/bin/env bash
# End-to-end checks of the pages: in Debian's Chromium against `zenfold serve`
# on fixture machines, then the Settings and Platforms pages inside the desktop
# window through WebKitWebDriver. Builds nothing: uses $ZF_BUILD_DIR/bin/zenfold
# (build/ by default) and the page's node_modules.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"
. scripts/lib/own-config.sh
export ZF_BUILD_DIR="$build"

. scripts/lib/browser-suite.sh
require_browser_suite "$build" || exit 1

total_passed=0
total_failed=0
status=0
run() {
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local code=${PIPESTATUS[0]}
  local counts
  counts=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  rm -f "$log"
  local passed failed
  passed=$(printf '%s' "$counts" | sed -E 's/^([0-9]+) passed.*/\1/')
  failed=$(printf '%s' "$counts" | sed -E 's/^[0-9]+ passed, ([0-9]+) failed.*/\1/')
  [ -n "$passed" ] || passed=0
  [ -n "$failed" ] || failed=0
  if [ "$code" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  [ "$code" -eq 0 ] || status=1
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
}

run node ui/e2e/pages.e2e.mjs
run node ui/e2e/library.e2e.mjs
ZF_E2E_SCREENSHOTS="${ZF_E2E_SCREENSHOTS:-$build/screenshots}" run node ui/e2e/demoWall.e2e.mjs
ZF_E2E_SCREENSHOTS="${ZF_E2E_SCREENSHOTS:-$build/screenshots}" run node ui/e2e/trust.e2e.mjs
tools_ok=1
for tool in Xvfb WebKitWebDriver xdotool python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing (bash scripts/setup-deps.sh installs it)"
    total_failed=$((total_failed + 1))
    status=1
    tools_ok=0
  fi
done
[ "$tools_ok" -eq 0 ] || run python3 ui/e2e/desktop_webdriver.py "$(cd "$build" && pwd)/bin/zenfold"

echo "$total_passed passed, $total_failed failed"
exit "$status"
