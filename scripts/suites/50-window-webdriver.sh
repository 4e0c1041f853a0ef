#!/usr/bin/env bash
# The desktop window under Xvfb, driven through WebKitWebDriver: window size,
# the embedded page, the command bridge, storage across restarts and the
# page's security policy. Leaves a screenshot in $build/screenshots/.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${ZF_BUILD_DIR:-build}"
. scripts/lib/own-config.sh

if [ ! -x "$build/bin/zenfold" ]; then
  echo "zenfold is not built in $build"
  echo "0 passed, 1 failed"
  exit 1
fi
for tool in Xvfb WebKitWebDriver python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing (bash scripts/setup-deps.sh installs it)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

python3 desktop/tests/webdriver/window_webdriver.py "$build/bin/zenfold" "$build/screenshots"
