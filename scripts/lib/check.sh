# Sourced by the suites that count their own cases. `check NAME COMMAND...`
# runs the command (a function of the suite, usually), counts it in `passed`
# or `failed` and prints "ok - NAME", or "not ok - NAME" with the end of what
# it printed. The suite sets `work` to a scratch folder first.
passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok - $name"
  else
    failed=$((failed + 1))
    echo "not ok - $name"
    sed 's/^/    /' "$work/out" | tail -n 20
  fi
}
