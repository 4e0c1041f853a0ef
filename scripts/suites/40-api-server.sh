#!/usr/bin/env bash
# The page served by `zenfold serve` in Debian's Chromium (playwright-core from
# the page's node_modules). The server's own HTTP tests run with ctest.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"

. scripts/lib/browser-suite.sh
require_browser_suite "$build" || exit 1

node desktop/tests/api_browser/serve_chromium.mjs "$build/bin/zenfold" "$build/screenshots"
