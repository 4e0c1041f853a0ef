#!/usr/bin/env bash
# Builds the libraries that the Windows build links, from Debian's own source
# packages, with Debian's mingw-w64 compiler, into a folder outside the
# checkout, and prints that folder as the last line of its output.
#
# The folder is named after the versions of everything that goes into it
# (source packages, compiler, header-only packages, this script), so a later
# run with the same versions finds it and builds nothing. Why each library is
# built, taken from a Debian -dev package or left to Windows is in the README
# ("Windows build").
#
# Environment: ZF_WIN_DEPS_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/zenfold/win-deps),
# ZF_WIN_DEPS_JOBS (default 2).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${ZF_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zenfold/win-deps}
jobs=${ZF_WIN_DEPS_JOBS:-2}
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
cxx=$triplet-g++-posix

log() { echo "win-deps: [$(( $(date +%s) - ${started:-$(date +%s)} )) s] $*" >&2; }

# The source packages built here. Each is fetched at the version of its Linux
# -dev package on this machine when the apt sources still offer it (both
# builds then link the same code), else at the newest offered version that
# downloads. The deb-src entries come from scripts/lib/deb-src.sh.
declare -A dev_package=([openssl]=libssl-dev [curl]=libcurl4-openssl-dev [libsodium]=libsodium-dev
  [icu]=libicu-dev [cpp-httplib]=libcpp-httplib-dev)
source_packages=(openssl curl libsodium icu cpp-httplib)
declare -A candidates
for package in "${source_packages[@]}"; do
  offered=$(apt-cache showsrc --only-source "$package" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vru)
  [ -n "$offered" ] || { log "no source package $package (run scripts/setup-deps.sh, which adds deb-src entries)"; exit 1; }
  own=$(dpkg-query -W -f='${source:Version}' "${dev_package[$package]}" 2>/dev/null || true)
  if [ -n "$own" ] && grep -qxF "$own" <<<"$offered"; then
    candidates[$package]=$(printf '%s\n%s' "$own" "$(grep -vxF "$own" <<<"$offered")")
  else
    candidates[$package]=$offered
  fi
done
installed() { dpkg-query -W -f='${Version}' "$1"; }
# The upstream version of Debian's ICU tools for this machine (72.1 for
# 72.1-3+deb12u1), empty when they are not installed.
icu_devtools_version() { dpkg-query -W -f='${Version}' icu-devtools 2>/dev/null | sed -E 's/^[0-9]+://; s/-[^-]*$//'; }

key_text=$(
  for package in "${source_packages[@]}"; do echo "$package:" ${candidates[$package]}; done
  for package in libz-mingw-w64-dev libgtest-dev nlohmann-json3-dev libexpected-dev libfmt-dev ca-certificates icu-devtools; do
    echo "$package=$(installed "$package")"
  done
  "$cxx" --version | head -n 1
  cat "$0" "$root/cmake/mingw-w64-x86_64.cmake"
)
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache/$key"
# One build of a folder at a time: a second run (the test command's
# background job and a build started by hand) waits here for the first and
# then finds its result.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  log "using $prefix"
  echo "$prefix"
  exit 0
fi

# A run that stopped part way (a failed or interrupted build) resumes after
# the last library it finished: each finished library leaves a stamp with its
# version in the folder.
log "building into $prefix"
started=$(date +%s)
rm -rf "$prefix.work"
mkdir -p "$prefix"/{include,lib/pkgconfig,share/cmake} "$prefix.work"
work="$prefix.work"
: >"$work/built-versions"
finished() {  # finished NAME: true when NAME was built by an earlier run
  [ -f "$prefix/.built-$1" ] || return 1
  cat "$prefix/.built-$1" >>"$work/built-versions"
  log "$1: built before ($(cat "$prefix/.built-$1"))"
}
stamp() { echo "$1=${version[$1]}" >"$prefix/.built-$1"; }

# Compiles go through ccache when it is there, under the compilers' own names.
if command -v ccache >/dev/null 2>&1; then
  mkdir -p "$work/ccache-bin"
  for tool in "$cc" "$cxx" gcc g++ cc c++; do ln -sf "$(command -v ccache)" "$work/ccache-bin/$tool"; done
  export PATH="$work/ccache-bin:$PATH"
  export CCACHE_BASEDIR="$work" CCACHE_NOHASHDIR=true
fi

declare -A version
fetch() {  # fetch PACKAGE: unpacks Debian's source (with Debian's patches) into the folder $src
  local package=$1 v
  for v in ${candidates[$package]}; do
    rm -rf "$work/src/$package"
    mkdir -p "$work/src/$package"
    if (cd "$work/src/$package" && apt-get source -qq --only-source "$package=$v" >/dev/null 2>&1); then
      version[$package]=$v
      echo "$package=$v" >>"$work/built-versions"
      src=$(find "$work/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      return 0
    fi
    log "apt-get source $package=$v failed, trying an older version"
  done
  log "no source of $package could be fetched"
  return 1
}

toolchain="$root/cmake/mingw-w64-x86_64.cmake"

# --- OpenSSL: TLS for libcurl (the program keeps one certificate store of the
# built-in roots and hands it to every connection), SHA-256, and the test
# servers.
if ! finished openssl; then
  fetch openssl || exit 1
  log "openssl ${version[openssl]}"
  (
    cd "$src"
    CC=$cc CXX=$cxx AR=$triplet-ar RANLIB=$triplet-ranlib RC=$triplet-windres \
      ./Configure mingw64 no-shared no-tests no-dso no-engine no-module \
      --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" >"$work/openssl.log" 2>&1 &&
    make -j"$jobs" build_libs >>"$work/openssl.log" 2>&1 &&
    make install_dev >>"$work/openssl.log" 2>&1
  ) || { tail -n 30 "$work/openssl.log" >&2; exit 1; }
  stamp openssl
fi

# --- libcurl: HTTP and HTTPS through OpenSSL, proxies (HTTP CONNECT, SOCKS),
# gzip through Debian's mingw zlib. No CA file or folder is compiled in: the
# program brings its roots.
if ! finished curl; then
  fetch curl || exit 1
  log "curl ${version[curl]}"
  cmake -S "$src" -B "$work/curl-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZF_WIN_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON \
    -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DENABLE_THREADED_RESOLVER=ON >"$work/curl.log" 2>&1 &&
    cmake --build "$work/curl-build" -j"$jobs" >>"$work/curl.log" 2>&1 &&
    cmake --install "$work/curl-build" >>"$work/curl.log" 2>&1 || { tail -n 30 "$work/curl.log" >&2; exit 1; }
  stamp curl
fi

# --- libsodium: Ed25519 and BLAKE2b for the update signatures.
if ! finished libsodium; then
  fetch libsodium || exit 1
  log "libsodium ${version[libsodium]}"
  (
    cd "$src"
    # Debian's source is the upstream repository, without the generated
    # configure script.
    { [ -x ./configure ] || autoreconf -fi >"$work/libsodium.log" 2>&1; } &&
    ./configure --host=$triplet CC=$cc --prefix="$prefix" --disable-shared --enable-static \
      --disable-dependency-tracking >>"$work/libsodium.log" 2>&1 &&
    make -j"$jobs" >>"$work/libsodium.log" 2>&1 &&
    make install >>"$work/libsodium.log" 2>&1
  ) || { tail -n 30 "$work/libsodium.log" >&2; exit 1; }
  stamp libsodium
fi

# --- ICU: IDNA (UTS #46) for URL hosts, case mapping and character
# properties for title matching, all in ICU's common library. Windows has its
# own ICU only from Windows 10 1903 on and Wine has none, so it is linked in.
# Cross-building ICU needs its packaging tools for this machine: Debian's
# icu-devtools when they are of the same version, else built here first.
# Case mapping and the properties are compiled into the common library; of
# ICU's data only the UTS #46 normaliser is used, so the prebuilt data
# package is cut down to that one item before it is linked in (the whole
# package would add 30 MB to every executable).
if ! finished icu; then
  fetch icu || exit 1
  log "icu ${version[icu]}"
  icu_options=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)
  mkdir -p "$work/icu-native" "$work/icu-win" "$work/icu-data"
  (
    cd "$work/icu-native"
    CC=gcc CXX=g++ "$src/source/configure" "${icu_options[@]}" >"$work/icu-native.log" 2>&1 &&
    # What the cross build reads from here (--with-cross-build), and the
    # output folders the top-level make would create.
    make config/icucross.mk config/icucross.inc >>"$work/icu-native.log" 2>&1 &&
    mkdir -p lib bin &&
    if [ "$(icu_devtools_version)" = "${version[icu]%%-*}" ]; then
      # Debian's icu-devtools are these tools, built from the same ICU
      # version: use them instead of compiling ICU a second time for this
      # machine. The cross build finds them in bin/.
      for tool in $(dpkg-query -L icu-devtools | grep -E '^/usr/s?bin/.'); do ln -sf "$tool" bin/ || exit 1; done
      echo "tools: Debian's icu-devtools $(icu_devtools_version)" >>"$work/icu-native.log"
    else
      for dir in stubdata common i18n tools/toolutil tools/icupkg tools/pkgdata; do
        make -j"$jobs" -C "$dir" >>"$work/icu-native.log" 2>&1 || exit 1
      done
    fi
  ) || { tail -n 30 "$work/icu-native.log" >&2; exit 1; }
  icu_data_items=(uts46.nrm)
  (
    icupkg() { LD_LIBRARY_PATH="$work/icu-native/lib" "$work/icu-native/bin/icupkg" "$@"; }
    package=$(find "$src/source/data/in" -maxdepth 1 -name 'icudt*l.dat' | head -n 1)
    [ -n "$package" ] || { echo "no prebuilt ICU data package in the source" >&2; exit 1; }
    # Items are named one at a time: icupkg takes a list only from a .txt
    # file, and looks for that beside the package.
    for item in "${icu_data_items[@]}"; do icupkg -x "$item" -d "$work/icu-data" "$package" || exit 1; done &&
      rm "$package" &&
      icupkg -tl new "$package" &&
      for item in "${icu_data_items[@]}"; do icupkg -tl -s "$work/icu-data" -a "$item" "$package" "$package" || exit 1; done
  ) >"$work/icu-data.log" 2>&1 || { tail -n 30 "$work/icu-data.log" >&2; exit 1; }
  (
    cd "$work/icu-win"
    CC=$cc CXX=$cxx "$src/source/configure" --host=$triplet --with-cross-build="$work/icu-native" \
      "${icu_options[@]}" --disable-tools --enable-static --disable-shared --with-data-packaging=static \
      --prefix="$prefix" CPPFLAGS="-DU_STATIC_IMPLEMENTATION" >"$work/icu-win.log" 2>&1 &&
    mkdir -p lib bin &&
    for dir in stubdata common data; do make -j"$jobs" -C "$dir" >>"$work/icu-win.log" 2>&1 || exit 1; done &&
    make -C common install >>"$work/icu-win.log" 2>&1 &&
    make -C data install >>"$work/icu-win.log" 2>&1 &&
    # For MinGW ICU puts the data library beside the DLLs it would build.
    mv "$prefix/bin/sicudt.a" "$prefix/lib/libsicudt.a"
  ) || { tail -n 30 "$work/icu-win.log" >&2; exit 1; }
  stamp icu
fi

# --- cpp-httplib: the local API server and the HTTPS test servers. Debian's
# package splits the header into a shared library; its source holds the
# single header, used as it is.
fetch cpp-httplib || exit 1
log "cpp-httplib ${version[cpp-httplib]}"
cp "$src/httplib.h" "$prefix/include/httplib.h"
cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=$prefix
Name: cpp-httplib
Description: C++ HTTP/HTTPS server and client library (single header)
Version: ${version[cpp-httplib]%%+*}
Requires: openssl
Libs: -lws2_32 -lcrypt32
Cflags: -I\${prefix}/include -DCPPHTTPLIB_OPENSSL_SUPPORT
PC

# --- GoogleTest: Debian ships its source in libgtest-dev; built as it is.
log "googletest $(installed libgtest-dev)"
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DZF_WIN_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF >"$work/gtest.log" 2>&1 &&
  cmake --build "$work/gtest-build" -j"$jobs" >>"$work/gtest.log" 2>&1 &&
  cmake --install "$work/gtest-build" >>"$work/gtest.log" 2>&1 || { tail -n 30 "$work/gtest.log" >&2; exit 1; }

# --- Header-only libraries, from their Debian -dev packages as they are:
# nlohmann-json, tl-expected, and fmt (in its header-only mode).
log "header-only libraries"
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/include/tl"
cp /usr/include/tl/expected.hpp "$prefix/include/tl/"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/tl-expected "$prefix/share/cmake/"
cp -r /usr/include/fmt "$prefix/include/"
mkdir -p "$prefix/lib/cmake/fmt"
cat >"$prefix/lib/cmake/fmt/fmt-config.cmake" <<'CMAKE'
# fmt in its header-only mode, under the target name of the compiled library.
if(NOT TARGET fmt::fmt)
  get_filename_component(_fmt_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(fmt::fmt INTERFACE IMPORTED)
  set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_fmt_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY=1")
  unset(_fmt_prefix)
endif()
set(fmt_FOUND TRUE)
CMAKE
echo "$(installed libfmt-dev)" | sed 's/[-+~].*//' >"$prefix/lib/cmake/fmt/version.txt"

{
  cat "$work/built-versions"
  for package in libz-mingw-w64-dev libgtest-dev nlohmann-json3-dev libexpected-dev libfmt-dev; do
    echo "$package=$(installed "$package")"
  done
  "$cxx" --version | head -n 1
} >"$prefix/VERSIONS"
rm -rf "$work"
touch "$prefix/.complete"
log "done in $(( $(date +%s) - started )) s"
echo "$prefix"
