# Sourced by suites that build a tree of their own: `timed NAME COMMAND...`
# runs the command and prints "step: NAME N s", which scripts/test.sh gathers
# into its table of times. The command's exit status is kept.
timed() {
  local name=$1 started status
  shift
  started=$(date +%s)
  "$@"
  status=$?
  echo "step: $name $(($(date +%s) - started)) s"
  return "$status"
}
