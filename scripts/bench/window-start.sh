#!/usr/bin/env bash
# The desktop window's start on a generated machine, under Xvfb:
#   - wall time from start to the page's first library answer (the moment the
#     window hands it to the page: ZF_LOG_ANSWERS makes it log that), and the
#     library reading's own duration (from its log line; the window begins it
#     at start, before the page asks);
#   - CPU time (user + system) all the window's processes had used by then,
#     a figure other work on the machine does not inflate as much as wall time;
#   - PSS of every process (the program, the web process, the network
#     process) 5 s and 30 s after that answer.
# Every run starts with a fresh HOME, so nothing the page stored last time is
# reused. Figures are printed per run, then the medians.
# Usage: bash scripts/bench/window-start.sh [BUILD_DIR]
# ZF_WINDOW_RUNS sets the number of runs (default 5); ZF_WINDOW_MACHINE=empty
# starts on a Steam installation without games instead of the large machine.
# The load average before the first run is printed with the figures: the
# machine's other work shows in the wall times.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
machine_shape="${ZF_WINDOW_MACHINE:-large}"
source scripts/bench/machine.sh
ticks=$(getconf CLK_TCK)

# cpu_ms PID...: user + system milliseconds the processes have used so far
# (all their threads).
cpu_ms() {
  local total=0 pid fields
  for pid in "$@"; do
    fields=$(cut -d')' -f2- "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + $(echo "$fields" | awk '{print $12 + $13}')))
  done
  echo $((total * 1000 / ticks))
}
pss_kib() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
window_processes() {  # the program and every process below it
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid" || true); do window_processes "$child"; done
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

results=$(mktemp)
run_window() {
  local log home pid start line first read took answer_ms read_ms cpu
  log=$(mktemp)
  home=$(mktemp -d)
  start=$EPOCHREALTIME
  # Every line the program writes is stamped when it arrives.
  HOME="$home" ZF_LOG_ANSWERS=1 "$zenfold" > >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$log") 2>&1 &
  pid=$!
  first=""
  for _ in $(seq 1 3000); do
    first=$(grep -m1 '\[Zenfold\] answered library' "$log" || true)
    [ -n "$first" ] && break
    sleep 0.005
  done
  local processes
  processes=$(window_processes "$pid")
  cpu=$(cpu_ms $processes)
  [ -n "$first" ] || { echo "no library answer within 15 s"; kill "$pid"; return 1; }
  answer_ms=$(awk -v s="$start" -v t="${first%% *}" 'BEGIN {printf "%d", (t - s) * 1000}')
  local report="load $(cut -d' ' -f1 /proc/loadavg); answer ${answer_ms} ms"
  local after waited=0 total pss name breakdown
  local pss5=0
  for after in 5 30; do
    sleep $((after - waited))
    waited=$after
    total=0
    breakdown=""
    for p in $(window_processes "$pid"); do
      pss=$(pss_kib "$p")
      name=$(cat "/proc/$p/comm" 2>/dev/null || echo gone)
      total=$((total + pss))
      breakdown="$breakdown $name $((pss / 1024))"
    done
    report="$report; PSS at ${after} s $((total * 1024 / 1000000)) MB ($((total / 1024)) MiB:$breakdown)"
    if [ "$after" = 5 ]; then
      pss5=$total
      # The library reading's own line (written just after its answer).
      read=$(grep -m1 '\[Zenfold\] library:' "$log" || true)
      read_ms=$(awk -v s="$start" -v t="${read%% *}" 'BEGIN {printf "%d", (t - s) * 1000}')
      # "用时 166.3ms", from one second on "用时 1.108s", below a
      # millisecond (an empty library) "用时 512.4µs" or "用时 900ns".
      took=$( (echo "$read" | grep -oE '用时 [0-9.]+(ns|µs|ms|s)' || true) | awk '{v = $2 + 0
        if ($2 ~ /ns$/) v /= 1000000; else if ($2 ~ /µs$/) v /= 1000; else if ($2 !~ /ms$/) v *= 1000
        printf (v < 10 ? "%.2f" : "%d"), v}')
      report="$report (library read by ${read_ms} ms, taking ${took:-?} ms), CPU ${cpu} ms"
    fi
  done
  echo "$report"
  echo "$answer_ms $read_ms $cpu $((pss5 * 1024 / 1000000))" >>"$results"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$log" "$home"
}

# Xvfb is started here rather than through xvfb-run, whose /bin/sh would drop
# the functions above from the environment.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$results"' EXIT
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
echo "== desktop window under Xvfb, $machine_shape machine: start to first library answer, CPU time by then, PSS after it"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq 1 "${ZF_WINDOW_RUNS:-5}"); do run_window; done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians: answer $(cut -d' ' -f1 "$results" | median) ms, library read by $(cut -d' ' -f2 "$results" | median) ms," \
  "CPU $(cut -d' ' -f3 "$results" | median) ms, PSS at 5 s $(cut -d' ' -f4 "$results" | median) MB"
