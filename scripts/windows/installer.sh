#!/usr/bin/env bash
# Builds the Windows installer zenfold-setup-<version>-x86_64.exe with NSIS
# from build-win/ (or $ZF_WIN_BUILD_DIR) into OUT_DIR (default: that build
# folder) and prints its path. ZF_VERSION overrides the version written into
# the installer (the release script's test uses it).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${ZF_WIN_BUILD_DIR:-$root/build-win}
out_dir=${1:-$build}
version=${ZF_VERSION:-$(sed -nE 's/.*kAppVersion = "([^"]+)".*/\1/p' desktop/src/lib/config.hpp)}
[ -n "$version" ] || { echo "installer: no application version found" >&2; exit 1; }
[ -f "$build/bin/zenfold.exe" ] || { echo "installer: build $build/bin/zenfold.exe first (scripts/windows/build.sh)" >&2; exit 1; }
mkdir -p "$out_dir"
out="$(cd "$out_dir" && pwd)/zenfold-setup-$version-x86_64.exe"
# The program's icon, as the build rendered it, for the installer too.
icon=()
[ -f "$build/icons/icon.ico" ] && icon=(-DICON_FILE="$build/icons/icon.ico")
# A build with the WebView2 SDK has the window: its loader (and the SDK's
# licence text) must then be in the package, and makensis fails without them.
window=()
if grep -qE '^ZF_WEBVIEW2_SDK:[A-Z]+=.+' "$build/CMakeCache.txt" 2>/dev/null; then window=(-DWEBVIEW2); fi
makensis -V2 -DVERSION="$version" -DBIN_DIR="$build/bin" -DASSETS_DIR="$root/desktop/assets" -DOUT_FILE="$out" \
  "${icon[@]}" "${window[@]}" "$root/desktop/packaging/windows/zenfold.nsi" >&2
echo "$out"
