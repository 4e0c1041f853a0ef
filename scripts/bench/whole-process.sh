#!/usr/bin/env bash
# Whole-process figures on a large generated machine:
#   1. the command line's start: `zenfold --version` and `zenfold invoke
#      core_info` (hyperfine, medians);
#   2. `zenfold invoke library` against the plain C walk of the same
#      appinfo.vdf (zf-appinfo-walk), run alternately, medians and their ratio;
#   3. `zenfold invoke library` with a cold process (hyperfine) and its peak
#      memory (/usr/bin/time -v);
#   4. the desktop window under Xvfb (window-start.sh): time from start to the page's first
#      library answer, and the memory (PSS) of all its processes when idle.
# Usage: bash scripts/bench/whole-process.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
source scripts/bench/machine.sh
cmake --build "$build" --target zf-appinfo-walk >/dev/null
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
  "{\"paths\":[\"$machine/exports/epic-library.json\"],\"gogUsername\":null}" 2>&1 >/dev/null |
  grep -E '\[Zenfold\] platforms|Maximum resident|Elapsed' || true

if [ "${ZF_SKIP_WINDOW:-0}" = 1 ]; then exit 0; fi
bash scripts/bench/window-start.sh "$build"
