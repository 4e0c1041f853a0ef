#!/usr/bin/env bash
# Every symbol of the program's own code that a module built into it (the
# window, the API server) leaves to be found when it is loaded must be
# exported by the program; otherwise that front fails only once someone
# starts it. (The module's other symbols come from the libraries it is
# linked with.)
# Usage: check_module_symbols.sh PROGRAM MODULE
set -euo pipefail
program="$1"
module="$2"
# Builds of a few test targets only (the thread sanitizer run) have neither:
# ctest counts the check as skipped.
if [ ! -e "$program" ] || [ ! -e "$module" ]; then
  echo "not built: $program or $module"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --undefined-only "$module" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | grep -E '2zf|^zf_' | sort -u >"$work/wanted" || true
nm -D --defined-only "$program" | awk 'NF >= 3 {print $3}' | sed 's/@.*//' | sort -u >"$work/offered"
missing=$(comm -23 "$work/wanted" "$work/offered")
if [ -n "$missing" ]; then
  echo "the module $(basename "$module") needs symbols that the program does not export:"
  echo "$missing" | c++filt
  exit 1
fi
echo "all $(wc -l <"$work/wanted") symbols of the program that $(basename "$module") needs are exported"
