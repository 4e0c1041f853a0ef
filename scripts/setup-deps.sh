#!/usr/bin/env bash
# Installs what building, running and testing Zenfold needs on Debian 12.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  nlohmann-json3-dev libexpected-dev libfmt-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates libicu-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libcpp-httplib-dev libsodium-dev zlib1g-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  minisign tinyproxy microsocks dbus-daemon
  xvfb xauth xdotool webkit2gtk-driver chromium fonts-noto-cjk
  nodejs npm
  librsvg2-bin imagemagick icnsutils desktop-file-utils appstream
  wrk hyperfine time
  python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev autoconf automake libtool icu-devtools tcl8.6
  wine wine64 nsis
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node and npm may come from outside Debian on a developer machine; keep those.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows build compiles some libraries from Debian's source packages,
# which need deb-src entries; they are derived from this machine's own sources.
if [ "$(id -u)" -eq 0 ] && [ "$(bash "$(dirname "$0")/lib/deb-src.sh")" = changed ]; then
  echo "setup: added deb-src entries; updating the package lists"
  apt-get update -qq
fi

# The Windows window is compiled against the WebView2 SDK, a NuGet package
# that scripts/windows/webview2-sdk.sh restores with dotnet. Without dotnet
# the Windows build is made without its window (the browser mode only).
if ! command -v dotnet >/dev/null 2>&1; then
  echo "setup: dotnet is not installed: the Windows build will have no window (the WebView2 SDK comes from NuGet through dotnet)"
fi
