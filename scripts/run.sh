#!/usr/bin/env bash
# Builds Zenfold and opens its window. When this machine has no Steam
# installation, the window opens on the demo machine that the build writes
# into <build>/demo, by pointing the program's environment variables at it.
#
#   bash scripts/run.sh            (ZF_BUILD_DIR overrides the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${ZF_BUILD_DIR:-$root/build}"

bash scripts/setup-deps.sh
echo "== building Zenfold into $build"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target zenfold zf-demo-machine
exe="$build/bin/zenfold"
demo="$build/demo"

serve=("$exe")
if "$exe" invoke steam_root >/dev/null 2>&1; then
  steam_root=$("$exe" invoke steam_root 2>/dev/null | sed -n 's/^{"path":"\([^"]*\)".*/\1/p')
  echo "Steam installation found: ${steam_root:-?}"
else
  export STEAM_ROOT="$demo/steam"
  export ProgramData="$demo/ProgramData"
  export LEGENDARY_CONFIG_PATH="$demo/legendary"
  export ZF_LAUNCHERS_HOME="$demo/launchers"
  echo "No Steam installation found on this machine: starting on the demo machine."
  echo "  STEAM_ROOT=$STEAM_ROOT"
  echo "  ProgramData=$ProgramData"
  echo "  LEGENDARY_CONFIG_PATH=$LEGENDARY_CONFIG_PATH"
  echo "  ZF_LAUNCHERS_HOME=$ZF_LAUNCHERS_HOME"
  echo "  library-export files to try on the Platforms page: $demo/exports/"
  serve=("$exe" --demo)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG

Zenfold opens a desktop window and needs a graphical display for it, but
neither DISPLAY nor WAYLAND_DISPLAY is set.

  * On a desktop session, run this command from a terminal inside it.
  * On a server, use a virtual display:   xvfb-run -a bash scripts/run.sh
  * Or use the browser mode instead: start the local API server with
        ${serve[*]} serve --port 8787
    and open the address it prints in a web browser on this machine (the
    address works once; the tab keeps its access until it is closed).
MSG
  exit 2
fi

echo "== starting the window (close it to quit)"
exec "$exe"
