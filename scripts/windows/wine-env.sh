# Sourced by the Windows scripts: a Wine prefix of our own (outside the
# checkout, made once), no debug chatter, no installer prompts for Mono or
# Gecko, and no display (the programs under test are console programs or run
# with their output redirected).
export WINEPREFIX=${ZF_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zenfold/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

zf_wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || return 1
  fi
  # One server for the whole run instead of one per program start.
  wineserver -p >/dev/null 2>&1 || true
  # The prefix's own services start with the first program and live as long
  # as the server; started here, they hold no output of ours (started by a
  # build step or in a pipeline, they would keep its output open, and the
  # step or pipeline would never end).
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}
