#!/usr/bin/env bash
# Cross-builds zenfold.exe and the Windows test executables into build-win/
# (or $ZF_WIN_BUILD_DIR): the libraries first (scripts/windows/deps.sh and
# scripts/windows/sqlite.sh, cached outside the checkout) and the WebView2
# SDK (scripts/windows/webview2-sdk.sh, cached beside them), then the program with Debian's mingw-w64. The page is
# embedded from ui/dist as the Linux build left it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${ZF_WIN_BUILD_DIR:-$root/build-win}

deps=$(bash scripts/windows/deps.sh | tail -n 1)
sqlite=$(bash scripts/windows/sqlite.sh | tail -n 1)
# The WebView2 SDK for the window, restored by dotnet from NuGet. Without
# dotnet the build has no window (status 3); a failed restore ends the build.
webview2=""
if sdk_output=$(bash scripts/windows/webview2-sdk.sh); then
  webview2=$(tail -n 1 <<<"$sdk_output")
else
  status=$?
  [ "$status" -eq 3 ] || exit 1
  echo "build: dotnet is not installed; building without the window (the browser mode only)" >&2
fi
# The build runs the demo machine's generator under Wine, in our prefix.
. scripts/windows/wine-env.sh
zf_wine_prefix_ready || { echo "build: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DZF_WIN_DEPS="$deps" -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a" \
  -DZF_WEBVIEW2_SDK="$webview2" -DCMAKE_BUILD_TYPE=Release -DZF_WITH_UI=OFF \
  >"$build/configure.log" 2>&1 ||
  { tail -n 40 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"${ZF_WIN_JOBS:-$(nproc)}"
