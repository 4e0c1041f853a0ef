#!/usr/bin/env bash
# End-to-end checks of the page in Debian's Chromium against `zenfold serve`
# on fixture machines. Builds nothing: uses $ZF_BUILD_DIR/bin/zenfold (build/
# by default) and the page's node_modules.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"
export ZF_BUILD_DIR="$build"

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

node ui/e2e/pages.e2e.mjs
