# Sourced by the whole-process scripts, from the repository's root with
# `build` set: generates the large machine into $build/bench-machine when it
# is missing and points the readers at it (STEAM_ROOT, ProgramData,
# LEGENDARY_CONFIG_PATH). Sets `zenfold` and `machine` (absolute).
# With `machine_shape=empty` set before, the machine is a Steam installation
# with a signed-in user and no games, and no other launcher's files
# ($build/bench-machine-empty).
zenfold="$build/bin/zenfold"
[ -x "$zenfold" ] || { echo "build $zenfold first"; exit 1; }
case "${machine_shape:-large}" in
  large) machine="$build/bench-machine" shape_flags=() ;;
  empty)
    machine="$build/bench-machine-empty"
    shape_flags=(--apps 0 --installed 0 --played 0 --collections 0 --achievements 0 --licences 0 --epic 0 --legendary 0 --exports 0)
    ;;
  *) echo "unknown machine shape ${machine_shape} (large or empty)"; exit 1 ;;
esac
if [ ! -d "$machine/steam" ]; then
  echo "== generating the ${machine_shape:-large} machine into $machine"
  cmake --build "$build" --target zf-make-machine >/dev/null
  "$build/bin/zf-make-machine" "$machine" "${shape_flags[@]}" >/dev/null
fi
machine=$(cd "$machine" && pwd)
export STEAM_ROOT="$machine/steam/Steam"
export ProgramData="$machine/ProgramData"
export LEGENDARY_CONFIG_PATH="$machine/legendary"
