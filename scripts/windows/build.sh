#!/usr/bin/env bash
# Cross-builds zenfold.exe and the Windows test executables into build-win/
# (or $ZF_WIN_BUILD_DIR): the libraries first (scripts/windows/deps.sh, cached
# outside the checkout), then the program with Debian's mingw-w64. The page
# is embedded from ui/dist as the Linux build left it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${ZF_WIN_BUILD_DIR:-$root/build-win}

deps=$(bash scripts/windows/deps.sh | tail -n 1)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DZF_WIN_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DZF_WITH_UI=OFF >"$build/configure.log" 2>&1 ||
  { tail -n 40 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"${ZF_WIN_JOBS:-2}"
