# Sourced by the suites that count their own checks: `check NAME COMMAND...`
# runs the command with its output in $work/out, counts it in $passed or
# $failed and prints "ok - NAME" or "not ok - NAME" with the output's end.
# The suite sets work (a scratch folder), passed and failed.
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok - $name"
  else
    failed=$((failed + 1))
    echo "not ok - $name"
    sed 's/^/    /' "$work/out" | tail -n "${check_tail_lines:-20}"
  fi
}
