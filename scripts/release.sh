#!/usr/bin/env bash
# Builds a release into one folder laid out like the update base
# (hosts::kUpdateEndpointBase), ready to publish as it is:
#
#   OUT/latest.json                      stable releases only
#   OUT/unstable.json                    every release
#   OUT/VERSION/zenfold-VERSION-linux-x86_64            + .minisig
#   OUT/VERSION/zenfold-setup-VERSION-x86_64.exe        + .minisig
#
# The Linux package is the executable itself (what the Linux updater puts in
# place of the running one; a .deb install updates through apt instead); the
# Windows package is the NSIS installer of scripts/windows/installer.sh,
# which the Windows updater starts with /S. Both are signed with minisign;
# each manifest entry carries the base64 of the signature file.
#
# Usage: bash scripts/release.sh [options]
#   --version V        the version to build in and publish (default: config.hpp's)
#   --out DIR          the folder to write (default: build-release/publish)
#   --platforms LIST   linux,windows (default: both)
#   --notes TEXT       the manifests' "notes"
#   --date RFC3339     the manifests' "pub_date" (default: now, UTC)
#   --base-url URL     where OUT will be published (default: the update base);
#                      the package addresses are URL/VERSION/FILE, so HTTPS
#
# The signing key comes from the environment, never from the checkout:
#   ZF_RELEASE_KEY           the text of the minisign secret key file, or
#   ZF_RELEASE_KEY_FILE      the path of that file;
#   ZF_RELEASE_KEY_PASSWORD  its password (leave unset for a key made with -W).
# The key text is written to a private temporary file only for minisign.
#
# Build folders: ZF_RELEASE_BUILD_DIR (default build-release, build type
# ZF_RELEASE_BUILD_TYPE, default Release) for Linux; scripts/windows/build.sh's
# own folder (ZF_WIN_BUILD_DIR, default build-win) for Windows, whose
# configure step takes the version from ZF_VERSION.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

version=""
out="$root/build-release/publish"
platforms="linux,windows"
notes=""
date=""
base_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --version) version=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --platforms) platforms=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --date) date=$2; shift 2 ;;
    --base-url) base_url=$2; shift 2 ;;
    *) echo "release: unknown option $1 (see the head of scripts/release.sh)" >&2; exit 64 ;;
  esac
done

[ -n "$version" ] || version=$(sed -nE 's/.*kAppVersion = "([^"]+)".*/\1/p' desktop/src/lib/config.hpp)
semver='^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$'
[[ $version =~ $semver ]] || { echo "release: '$version' is not a Semantic Version" >&2; exit 64; }
[ -n "$base_url" ] || base_url=$(sed -nE 's/.*kUpdateEndpointBase = "([^"]+)".*/\1/p' core/net/hosts.hpp)
base_url=${base_url%/}
[[ $base_url == https://* ]] || { echo "release: the base URL must use https (the updater takes nothing else)" >&2; exit 64; }
[ -n "$date" ] || date=$(date -u +%Y-%m-%dT%H:%M:%SZ)
want() { [[ ",$platforms," == *",$1,"* ]]; }
want linux || want windows || { echo "release: --platforms names neither linux nor windows" >&2; exit 64; }

# The key, in a folder only this user can read, removed on every exit.
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
if [ -n "${ZF_RELEASE_KEY:-}" ]; then
  (umask 077 && printf '%s\n' "$ZF_RELEASE_KEY" >"$work/key.sec")
elif [ -n "${ZF_RELEASE_KEY_FILE:-}" ]; then
  [ -r "$ZF_RELEASE_KEY_FILE" ] || { echo "release: cannot read ZF_RELEASE_KEY_FILE" >&2; exit 1; }
  (umask 077 && cat "$ZF_RELEASE_KEY_FILE" >"$work/key.sec")
else
  echo "release: set ZF_RELEASE_KEY (the minisign secret key's text) or ZF_RELEASE_KEY_FILE" >&2
  exit 1
fi

# Signs FILE into FILE.minisig with a trusted comment naming the release.
sign() {
  local file=$1
  local comment="zenfold $version $(basename "$file")"
  if [ -n "${ZF_RELEASE_KEY_PASSWORD:-}" ]; then
    printf '%s\n' "$ZF_RELEASE_KEY_PASSWORD" | minisign -S -s "$work/key.sec" -m "$file" -t "$comment" >/dev/null
  else
    minisign -S -s "$work/key.sec" -m "$file" -t "$comment" </dev/null >/dev/null
  fi
}

release_dir="$out/$version"
mkdir -p "$release_dir"
entries="$work/entries"
: >"$entries"
# Records one manifest entry: KEY FILE (signed beside it).
add_entry() {
  printf '%s\t%s\t%s\n' "$1" "$base_url/$version/$(basename "$2")" "$(base64 -w0 "$2.minisig")" >>"$entries"
}

if want linux; then
  build=${ZF_RELEASE_BUILD_DIR:-$root/build-release}
  echo "== Linux executable $version in $build" >&2
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZF_RELEASE_BUILD_TYPE:-Release}" \
    -DZF_APP_VERSION="$version" -DZF_BUILD_TESTS=OFF -DZF_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
  cmake --build "$build" --target zenfold -j"${ZF_RELEASE_JOBS:-2}" >&2
  built=$("$build/bin/zenfold" --version)
  [ "$built" = "Zenfold $version" ] || { echo "release: the build says '$built'" >&2; exit 1; }
  linux_package="$release_dir/zenfold-$version-linux-x86_64"
  install -m 0755 "$build/bin/zenfold" "$linux_package"
  sign "$linux_package"
  add_entry linux-x86_64 "$linux_package"
fi

if want windows; then
  echo "== Windows installer $version" >&2
  ZF_VERSION="$version" bash scripts/windows/build.sh >&2
  installer=$(ZF_VERSION="$version" bash scripts/windows/installer.sh "$release_dir" | tail -n 1)
  [ -f "$installer" ] || { echo "release: the installer script gave no file" >&2; exit 1; }
  sign "$installer"
  add_entry windows-x86_64 "$installer"
fi

# Writes the manifest of one channel from the recorded entries.
write_manifest() {
  python3 - "$version" "$notes" "$date" "$entries" "$1" <<'PY'
import json, sys
version, notes, date, entries, target = sys.argv[1:6]
platforms = {}
with open(entries, encoding="utf-8") as lines:
    for line in lines:
        key, url, signature = line.rstrip("\n").split("\t")
        platforms[key] = {"url": url, "signature": signature}
manifest = {"version": version, "notes": notes or None, "pub_date": date, "platforms": platforms}
with open(target + ".tmp", "w", encoding="utf-8") as out:
    json.dump(manifest, out, ensure_ascii=False, indent=2)
    out.write("\n")
PY
  mv "$1.tmp" "$1"
}

# Every release goes to the unstable channel; one without a pre-release tag
# is also the stable channel's.
write_manifest "$out/unstable.json"
if [[ $version != *-* ]]; then
  write_manifest "$out/latest.json"
fi
echo "== $out" >&2
(cd "$out" && find . -type f | sort) >&2
echo "$out"
