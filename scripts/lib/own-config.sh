# Sourced by the suites that run the program. The program keeps its settings
# in $XDG_CONFIG_HOME/zenfold/settings.json; a fresh folder of the suite's own
# keeps it from reading or changing the user's. Removed when the suite ends.
zf_own_config=$(mktemp -d)
export XDG_CONFIG_HOME="$zf_own_config"
trap 'rm -rf "$zf_own_config"' EXIT
