#!/usr/bin/env bash
# The page's unit tests (Vitest with Testing Library in jsdom), then one check
# that the page passes its linter (oxlint with the folders' import boundaries,
# React's hooks rules and unused code; knip for unused files and exports), and
# one that it type-checks and builds into exactly the files the windows serve.
set -uo pipefail
cd "$(dirname "$0")/../../ui"

# Install the locked dependencies when they are missing or older than the lock file.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  if ! npm ci --no-audit --no-fund; then
    echo "npm ci failed"
    echo "0 passed, 1 failed"
    exit 1
  fi
fi

report=$(mktemp)
npx vitest run --reporter=default --reporter=json --outputFile="$report"
status=$?
counts=$(node -e '
  const fs = require("fs");
  try {
    const r = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
    // A test file that fails to load counts as one failure of its own.
    const brokenFiles = (r.testResults || []).filter((f) => f.status === "failed" && (f.assertionResults || []).length === 0).length;
    console.log(`${r.numPassedTests} ${r.numFailedTests + brokenFiles}`);
  } catch {
    console.log("0 1");
  }
' "$report")
rm -f "$report"
passed=${counts% *}
failed=${counts#* }
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi

echo "== page lint"
if npm run --silent lint; then
  passed=$((passed + 1))
else
  echo "page lint failed"
  failed=$((failed + 1))
  status=1
fi

echo "== page build"
out=$(mktemp -d)
if npx tsc -p tsconfig.json --noEmit && npx vite build --outDir "$out" --emptyOutDir --logLevel warn &&
  node scripts/check-dist.mjs "$out"; then
  passed=$((passed + 1))
else
  echo "page build check failed"
  failed=$((failed + 1))
  status=1
fi
rm -rf "$out"

echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ] && exit 0
[ "$status" -ne 0 ] && exit "$status"
exit 1
