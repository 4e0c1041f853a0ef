# Sourced by the suites that drive Debian's Chromium: checks that what they
# need is there, installing the page's node_modules when missing. On failure
# it prints why and the suite's count line and returns 1.
#   require_browser_suite BUILD_DIR || exit 1
require_browser_suite() {
  local build="$1"
  if [ ! -x "$build/bin/zenfold" ]; then
    echo "zenfold is not built in $build"
    echo "0 passed, 1 failed"
    return 1
  fi
  if [ ! -x /usr/bin/chromium ]; then
    echo "Chromium is missing (apt package chromium)"
    echo "0 passed, 1 failed"
    return 1
  fi
  if [ ! -d ui/node_modules/playwright-core ]; then
    (cd ui && npm ci --no-audit --no-fund) || { echo "npm ci failed"; echo "0 passed, 1 failed"; return 1; }
  fi
}
