#!/usr/bin/env bash
# Builds SQLite for the Windows build from Debian's own source package, at
# the version of this machine's libsqlite3-dev (so both builds link the same
# code), into a folder of its own beside the other Windows libraries, and
# prints that folder as the last line of its output.
#
# SQLite has a folder of its own rather than a place in scripts/windows/deps.sh
# because that folder is named after deps.sh's whole text: adding SQLite there
# would rebuild every library; here only SQLite builds (about 20 s). The
# folder is named after the source version, the compiler and this script.
#
# Environment: ZF_WIN_DEPS_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/zenfold/win-deps).
set -euo pipefail

cache=${ZF_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zenfold/win-deps}
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
log() { echo "win-sqlite: $*" >&2; }

offered=$(apt-cache showsrc --only-source sqlite3 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vru)
[ -n "$offered" ] || { log "no source package sqlite3 (run scripts/setup-deps.sh, which adds deb-src entries)"; exit 1; }
own=$(dpkg-query -W -f='${source:Version}' libsqlite3-dev 2>/dev/null || true)
if [ -n "$own" ] && grep -qxF "$own" <<<"$offered"; then
  candidates=$(printf '%s\n%s' "$own" "$(grep -vxF "$own" <<<"$offered")")
else
  candidates=$offered
fi

key=$(printf '%s\n' "sqlite3: $candidates" "$("$cc" --version | head -n 1)" "$(cat "$0")" | sha256sum | cut -c1-16)
prefix="$cache/sqlite-$key"
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
trap 'rm -rf "$work"' EXIT
src=""
for version in $candidates; do
  rm -rf "$work/src" && mkdir -p "$work/src"
  if (cd "$work/src" && apt-get source -qq --only-source "sqlite3=$version" >/dev/null 2>&1); then
    src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    break
  fi
  log "apt-get source sqlite3=$version failed, trying an older version"
done
[ -n "$src" ] || { log "no source of sqlite3 could be fetched"; exit 1; }
log "sqlite3 $version"

# Debian's source is SQLite's tree; its single-file form ("amalgamation") is
# generated on this machine (with tclsh) and compiled for Windows. Threads on
# (the readers run on worker threads), extension loading off (nothing here
# loads any).
mkdir -p "$work/amalgamation"
(
  cd "$work/amalgamation"
  "$src/configure" --disable-tcl >"$work/configure.log" 2>&1 &&
    make sqlite3.c sqlite3.h >"$work/make.log" 2>&1
) || { tail -n 30 "$work/configure.log" "$work/make.log" >&2; exit 1; }
"$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
  -c "$work/amalgamation/sqlite3.c" -o "$work/sqlite3.o"
"$triplet-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$work/amalgamation/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
  cp "$work/amalgamation/sqlite3.h" "$prefix/include/"
echo "sqlite3=$version" >"$prefix/VERSIONS"
touch "$prefix/.complete"
echo "$prefix"
