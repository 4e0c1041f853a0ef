#!/usr/bin/env bash
# Makes Debian's source packages reachable for `apt-get source`: every enabled
# deb822 stanza of this machine's own apt sources that serves the running
# release gets a twin with "Types: deb-src" (the same addresses, suites,
# components and keys), written to one file of ours. Nothing is written when
# source entries exist already, or ours already says the same. Prints
# "changed" when it wrote the file, so the caller knows to run
# `apt-get update`.
set -euo pipefail

out=/etc/apt/sources.list.d/zenfold-deb-src.sources
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "deb-src: no release codename in /etc/os-release" >&2; exit 1; }

existing=$(grep -rlsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null | grep -v "^$out\$" || true)
[ -z "$existing" ] || exit 0

stanzas=$(
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$out" ] && { cat "$f"; echo; }
    done
  } | awk -v codename="$codename" '
    function flush() {
      if (block != "" && types ~ /(^|[[:space:]])deb($|[[:space:]])/ && enabled && suites ~ ("(^|[[:space:]])" codename "([-/][^[:space:]]*)?($|[[:space:]])")) {
        print block
      }
      block = ""; types = ""; suites = ""; enabled = 1
    }
    BEGIN { enabled = 1 }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    {
      line = $0
      if (line ~ /^Types:/) { types = substr(line, 7); line = "Types: deb-src" }
      if (line ~ /^Suites:/) suites = substr(line, 8)
      if (line ~ /^Enabled:[[:space:]]*no/) enabled = 0
      block = block line "\n"
    }
    END { flush() }'
  # One-line sources.list entries become deb822 stanzas too.
  if [ -f /etc/apt/sources.list ]; then
    awk -v codename="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps " " $j
        if (suite !~ ("^" codename "([-/].*)?$")) next
        print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components:" comps
        if (opts ~ /signed-by=/) { s = opts; sub(/.*signed-by=/, "", s); sub(/[] ].*/, "", s); print "Signed-By: " s }
        print ""
      }' /etc/apt/sources.list
  fi
)
[ -n "$stanzas" ] || { echo "deb-src: no apt source serves $codename" >&2; exit 1; }
content=$(printf '# Source entries derived from this machine'"'"'s own apt sources by scripts/lib/deb-src.sh.\n%s\n' "$stanzas")
# The same entries as last time: nothing to write, no lists to update.
[ -f "$out" ] && [ "$(cat "$out")" = "$content" ] && exit 0
printf '%s\n' "$content" >"$out"
echo changed
