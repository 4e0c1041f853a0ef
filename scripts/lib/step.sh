# Sourced by scripts/test.sh and by the suites that build a tree of their own.
# `timed NAME COMMAND...` runs the command and prints
# "step: NAME N s (cpu M s)", which scripts/test.sh gathers into its table of
# times. The command's exit status is kept. The CPU figure is the user and
# system time of everything the step ran (its finished processes), so that a
# log from a machine with many cores still tells how long the same step takes
# on two: about the larger of its wall time and half its CPU time.

# Sets children_cpu to the CPU seconds used so far by this shell's finished
# children and theirs. (Not through $(...), whose subshell has no children
# of its own.)
children_cpu=0
read_children_cpu() {
  local stat rest
  read -r stat <"/proc/$BASHPID/stat"
  rest=${stat##*) }
  read -ra rest <<<"$rest"
  # Fields 16 and 17 of the line (cutime, cstime), counted from the state.
  children_cpu=$(((rest[13] + rest[14]) / $(getconf CLK_TCK)))
}

step_wall_started=0
step_cpu_started=0
step_begin() {
  step_wall_started=$(date +%s)
  read_children_cpu
  step_cpu_started=$children_cpu
}
# step_line NAME: prints the step's line, from the last step_begin until now,
# and keeps it in step_text. Call it in this shell, not in a pipeline or
# $(...): those run it in a subshell, which has no finished children.
step_text=
step_line() {
  read_children_cpu
  step_text="step: $1 $(($(date +%s) - step_wall_started)) s (cpu $((children_cpu - step_cpu_started)) s)"
  echo "$step_text"
}

timed() {
  local name=$1 status
  shift
  step_begin
  "$@"
  status=$?
  step_line "$name"
  return "$status"
}
