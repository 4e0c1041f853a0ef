# Sourced by the whole-process scripts, from the repository's root with
# `build` set: generates the large machine into $build/bench-machine when it
# is missing and points the readers at it (STEAM_ROOT, ProgramData,
# LEGENDARY_CONFIG_PATH). Sets `zenfold` and `machine` (absolute).
zenfold="$build/bin/zenfold"
[ -x "$zenfold" ] || { echo "build $zenfold first"; exit 1; }
machine="$build/bench-machine"
if [ ! -d "$machine/steam" ]; then
  echo "== generating the large machine into $machine"
  cmake --build "$build" --target zf-make-machine >/dev/null
  "$build/bin/zf-make-machine" "$machine" >/dev/null
fi
machine=$(cd "$machine" && pwd)
export STEAM_ROOT="$machine/steam/Steam"
export ProgramData="$machine/ProgramData"
export LEGENDARY_CONFIG_PATH="$machine/legendary"
