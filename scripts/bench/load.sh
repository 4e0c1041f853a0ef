#!/usr/bin/env bash
# The local API server under load from a second process, on loopback only:
#   1. starts `zenfold serve` on the demo machine (or, with ZF_LOAD_MACHINE=large,
#      on a machine from zf-make-machine) on a free 127.0.0.1 port;
#   2. runs wrk, bounded in time, against /v1/core and /v1/steam/library with
#      the bearer token, and reports requests/s, latency and errors;
#   3. compares the server's resident memory after a warm-up with the value
#      after the measured runs;
#   4. checks the refusals: a wrong token gets 401, a foreign Host header 403,
#      and a cross-origin preflight no CORS permission.
# Exits non-zero when a run had errors, memory grew, or a refusal failed.
#
# Usage: bash scripts/bench/load.sh [BUILD_DIR]
#   ZF_LOAD_SECONDS   length of each measured run (default 60)
#   ZF_LOAD_MACHINE   demo (default) or large
#   ZF_CORE_TOKEN     the token the server is given (default zf-dev-token)
#   ZF_LOAD_SKIP_BUILD=1  use BUILD_DIR's zenfold and demo machine as they are
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
seconds="${ZF_LOAD_SECONDS:-60}"
machine_kind="${ZF_LOAD_MACHINE:-demo}"
token="${ZF_CORE_TOKEN:-zf-dev-token}"
export ZF_CORE_TOKEN="$token"
zenfold="$build/bin/zenfold"

command -v wrk >/dev/null || { echo "load: wrk is missing (scripts/setup-deps.sh installs it)"; exit 1; }
if [ "${ZF_LOAD_SKIP_BUILD:-0}" != 1 ]; then
  cmake --build "$build" --target zenfold zf-demo-machine zf-make-machine >/dev/null
fi
build=$(cd "$build" && pwd)
zenfold="$build/bin/zenfold"

case "$machine_kind" in
  demo)
    machine="$build/demo"
    export STEAM_ROOT="$machine/steam"
    ;;
  large)
    machine="$build/bench-machine"
    [ -d "$machine/steam" ] || "$build/bin/zf-make-machine" "$machine" >/dev/null
    export STEAM_ROOT="$machine/steam/Steam"
    ;;
  *) echo "load: ZF_LOAD_MACHINE is demo or large"; exit 64 ;;
esac
export ProgramData="$machine/ProgramData"
export LEGENDARY_CONFIG_PATH="$machine/legendary"
# Whatever the machine's proxy settings, nothing here leaves the loopback.
unset HTTPS_PROXY https_proxy ALL_PROXY all_proxy HTTP_PROXY http_proxy

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$zenfold" serve --port "$port" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$work/server.err" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err"; echo "load: the server did not start"; exit 1; }
  sleep 0.1
done
grep -q "listening on" "$work/server.err" || { echo "load: the server did not start"; exit 1; }

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$server_pid/status"; }
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== machine: $machine_kind (STEAM_ROOT=$STEAM_ROOT), server at $base, runs of ${seconds}s"
for path in /v1/core /v1/steam/library; do
  status=$(curl -s -o "$work/body" -w '%{http_code}' -H "Authorization: Bearer $token" "$base$path")
  [ "$status" = 200 ] || fail "$path answered $status before the load"
  echo "   $path: $(wc -c <"$work/body") bytes per answer"
done

# A short warm-up first, so caches the server keeps by design (the
# app-information map, the allocator's pools) are in place before memory is
# compared.
for path in /v1/core /v1/steam/library; do
  wrk -t2 -c8 -d5s -H "Authorization: Bearer $token" "$base$path" >/dev/null
done
rss_before=$(rss_kib)

run_load() {
  local path=$1 out="$work/wrk.txt"
  wrk -t2 -c8 -d"${seconds}s" --timeout 10s --latency -H "Authorization: Bearer $token" "$base$path" >"$out"
  local requests rate avg p50 p99 non2xx socket
  requests=$(awk '/requests in/ {print $1}' "$out")
  rate=$(awk '/^Requests\/sec/ {print $2}' "$out")
  avg=$(awk '$1 == "Latency" {print $2; exit}' "$out")
  p50=$(awk '$1 == "50%" {print $2}' "$out")
  p99=$(awk '$1 == "99%" {print $2}' "$out")
  non2xx=$(awk '/Non-2xx or 3xx responses/ {print $NF}' "$out")
  socket=$(awk '/Socket errors/ {sub(/.*Socket errors: /, ""); print}' "$out")
  echo "   $path: $requests requests, $rate req/s, latency avg $avg p50 $p50 p99 $p99," \
    "non-2xx ${non2xx:-0}, socket errors ${socket:-none}"
  [ -n "$requests" ] && [ "$requests" -gt 0 ] || fail "$path: no requests completed"
  [ -z "$non2xx" ] || fail "$path: $non2xx answers were not 2xx"
  [ -z "$socket" ] || fail "$path: socket errors ($socket)"
}

echo "== load (wrk, 2 threads, 8 connections)"
run_load /v1/core
run_load /v1/steam/library

rss_after=$(rss_kib)
growth=$((rss_after - rss_before))
echo "== server memory: ${rss_before} KiB after warm-up, ${rss_after} KiB after the runs (${growth} KiB)"
# Allocator noise moves the figure by a few MiB; a leak per request would
# move it by far more over these runs.
if [ "$growth" -gt 8192 ]; then fail "resident memory grew by ${growth} KiB"; fi

echo "== refusals"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer wrong-$token" "$base/v1/core")
echo "   wrong token: $status"
[ "$status" = 401 ] || fail "a wrong token got $status, not 401"
status=$(curl -s -o /dev/null -w '%{http_code}' "$base/v1/core")
echo "   no token: $status"
[ "$status" = 401 ] || fail "a missing token got $status, not 401"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Host: attacker.example" \
  -H "Authorization: Bearer $token" "$base/v1/core")
echo "   foreign Host header: $status"
[ "$status" = 403 ] || fail "a foreign Host header got $status, not 403"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Host: attacker.example:$port" \
  -H "Authorization: Bearer $token" "$base/v1/core")
echo "   foreign Host header with the port: $status"
[ "$status" = 403 ] || fail "a foreign Host header with the port got $status, not 403"
curl -s -o /dev/null -D "$work/preflight" -X OPTIONS -H "Origin: http://attacker.example" \
  -H "Access-Control-Request-Method: GET" -H "Access-Control-Request-Headers: authorization" "$base/v1/core"
status=$(awk 'NR == 1 {print $2}' "$work/preflight")
echo "   cross-origin preflight: $status"
if grep -qi '^access-control-allow' "$work/preflight"; then
  fail "the preflight was granted: $(grep -i '^access-control-allow' "$work/preflight" | tr -d '\r' | tr '\n' ' ')"
fi
curl -s -o /dev/null -D "$work/cross" -H "Origin: http://attacker.example" \
  -H "Authorization: Bearer $token" "$base/v1/core"
echo "   cross-origin GET: $(awk 'NR == 1 {print $2}' "$work/cross")"
if grep -qi '^access-control-allow' "$work/cross"; then fail "a cross-origin answer carries CORS permission"; fi

kill -0 "$server_pid" 2>/dev/null || fail "the server died under load"
if [ "$failures" -eq 0 ]; then echo "load: all checks passed"; else echo "load: $failures checks failed"; fi
[ "$failures" -eq 0 ]
