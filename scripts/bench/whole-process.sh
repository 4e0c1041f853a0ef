#!/usr/bin/env bash
# Whole-process figures on a large generated machine:
#   1. the command line's start: `zenfold --version` and `zenfold invoke
#      core_info` (hyperfine, medians);
#   2. `zenfold invoke library` against the plain C walk of the same
#      appinfo.vdf (zf-appinfo-walk), run alternately, medians and their ratio;
#   3. `zenfold invoke library` with a cold process (hyperfine) and its peak
#      memory (/usr/bin/time -v);
#   4. the desktop window under Xvfb: time from start to the page's first
#      library answer, and the memory (PSS) of all its processes when idle.
# Usage: bash scripts/bench/whole-process.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
machine="$build/bench-machine"
zenfold="$build/bin/zenfold"
[ -x "$zenfold" ] || { echo "build $zenfold first"; exit 1; }
cmake --build "$build" --target zf-make-machine zf-appinfo-walk >/dev/null
if [ ! -d "$machine/steam" ]; then
  echo "== generating the large machine into $machine"
  "$build/bin/zf-make-machine" "$machine" >/dev/null
fi
export STEAM_ROOT="$(pwd)/$machine/steam/Steam"
export ProgramData="$(pwd)/$machine/ProgramData"
export LEGENDARY_CONFIG_PATH="$(pwd)/$machine/legendary"
du -sh "$STEAM_ROOT/appcache/appinfo.vdf"

# hyperfine_medians ARGS...: hyperfine's own report, then each command's
# median (the figure the targets are set in).
hyperfine_medians() {
  local json
  json=$(mktemp)
  hyperfine --style basic --export-json "$json" "$@"
  python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("median %.2f ms (user %.2f ms, system %.2f ms): %s" % (r["median"] * 1e3, r["user"] * 1e3, r["system"] * 1e3, r["command"]))' "$json"
  rm -f "$json"
}

echo "== command line start"
hyperfine_medians --warmup 5 --runs 60 -N "$zenfold --version" "$zenfold invoke core_info"

echo "== zenfold invoke library against the plain C walk of appinfo.vdf, alternately"
walk="$build/bin/zf-appinfo-walk"
# The walk maps the file, so its speed depends on how the file sits in the
# page cache: pages read in large blocks (as after any ordinary read of the
# file) are mapped many at a time, pages left behind by the generator's
# writes one block at a time (2-3 times slower). Both runs see the file as it
# is after being read once from disk.
dd if="$STEAM_ROOT/appcache/appinfo.vdf" iflag=nocache count=0 status=none
cat "$STEAM_ROOT/appcache/appinfo.vdf" >/dev/null
"$walk" "$STEAM_ROOT/appcache/appinfo.vdf"
ms_of() {  # ms_of COMMAND...: wall milliseconds of one run, output dropped
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) | awk '{printf "%.1f\n", $1 / 1000}'
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
walks=$(mktemp)
invokes=$(mktemp)
for _ in 1 2; do "$walk" "$STEAM_ROOT/appcache/appinfo.vdf" >/dev/null; "$zenfold" invoke library >/dev/null 2>&1; done
for _ in $(seq 1 "${ZF_ALTERNATE_RUNS:-15}"); do
  ms_of "$walk" "$STEAM_ROOT/appcache/appinfo.vdf" >>"$walks"
  ms_of "$zenfold" invoke library >>"$invokes"
done
walk_ms=$(median <"$walks")
invoke_ms=$(median <"$invokes")
echo "C walk median ${walk_ms} ms, zenfold invoke library median ${invoke_ms} ms," \
  "ratio $(awk -v a="$invoke_ms" -v b="$walk_ms" 'BEGIN {printf "%.2f", a / b}')"
rm -f "$walks" "$invokes"

echo "== zenfold invoke library, cold process"
hyperfine_medians --warmup 2 --runs 10 -N "$zenfold invoke library" --output=null

echo "== peak memory of one invoke library"
/usr/bin/time -v "$zenfold" invoke library 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed' || true

echo "== platforms with 20,000 imported entries (network sources time out offline)"
/usr/bin/time -v "$zenfold" invoke import_platforms \
  "{\"paths\":[\"$(pwd)/$machine/exports/epic-library.json\"],\"gogUsername\":null}" 2>&1 >/dev/null |
  grep -E '\[Zenfold\] platforms|Maximum resident|Elapsed' || true

if [ "${ZF_SKIP_WINDOW:-0}" = 1 ]; then exit 0; fi
echo "== desktop window under Xvfb: start to first library answer, then idle PSS"
pss_of_tree() {
  local total=0 pid
  for pid in "$@"; do
    local kb
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}
run_window() {
  local log start first pid children
  log=$(mktemp)
  start=$(date +%s%N)
  HOME=$(mktemp -d) "$zenfold" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    if grep -q '\[Zenfold\] library:' "$log"; then break; fi
    sleep 0.01
  done
  first=$(date +%s%N)
  # The library line carries the command's own duration: the page asked for
  # the library that long before the answer.
  local took
  took=$(grep -o '用时 [0-9.]*ms' "$log" | head -1 | grep -o '[0-9.]*' || true)
  echo "first library answer after $(( (first - start) / 1000000 )) ms" \
    "(library command ${took:-?} ms, so asked for at about $(awk -v t="$(( (first - start) / 1000000 ))" -v d="${took:-0}" 'BEGIN {printf "%d", t - d}') ms)"
  # PSS of the window and its web processes 5 s after that answer, and again
  # at 30 s, once the web view has dropped what it keeps for a while after
  # drawing.
  local waited=0 after children grandchildren
  for after in 5 30; do
    sleep $((after - waited))
    waited=$after
    children=$(pgrep -P "$pid" || true)
    grandchildren=""
    for c in $children; do grandchildren="$grandchildren $(pgrep -P "$c" || true)"; done
    echo "  PSS of all processes ${after} s later: $(( $(pss_of_tree "$pid" $children $grandchildren) / 1024 )) MiB"
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$log"
}
# Xvfb is started here rather than through xvfb-run, whose /bin/sh would drop
# the functions above from the environment.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
for i in 1 2 3; do run_window; done
