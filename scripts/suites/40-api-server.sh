#!/usr/bin/env bash
# The page served by `zenfold serve` in Debian's Chromium (playwright-core from
# the page's node_modules). The server's own HTTP tests run with ctest.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"

if [ ! -x "$build/bin/zenfold" ]; then
  echo "zenfold is not built in $build"
  echo "0 passed, 1 failed"
  exit 1
fi
if [ ! -x /usr/bin/chromium ]; then
  echo "Chromium is missing (apt package chromium)"
  echo "0 passed, 1 failed"
  exit 1
fi
if [ ! -d ui/node_modules/playwright-core ]; then
  (cd ui && npm ci --no-audit --no-fund) || { echo "npm ci failed"; echo "0 passed, 1 failed"; exit 1; }
fi

node desktop/tests/api_browser/serve_chromium.mjs "$build/bin/zenfold" "$build/screenshots"
