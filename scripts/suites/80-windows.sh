#!/usr/bin/env bash
# The Windows build under Wine: cross-builds zenfold.exe and the Windows test
# executables (scripts/windows/build.sh; the libraries are cached outside the
# checkout), runs the test executables and compares `invoke` answers on the
# demo machine with the Linux program (scripts/windows/test.sh), then builds
# the installer and installs, starts and uninstalls it silently in a Wine
# prefix of its own. Without the cross compiler, Wine or NSIS it says so and
# counts nothing.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
export ZF_WIN_BUILD_DIR=${ZF_WIN_BUILD_DIR:-$root/build-win}
export ZF_LINUX_BUILD_DIR=${ZF_LINUX_BUILD_DIR:-${ZF_BUILD_DIR:-$root/build}}
build=$ZF_WIN_BUILD_DIR
work=$(mktemp -d)
prefix="$work/prefix"
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT

for tool in x86_64-w64-mingw32-g++-posix wine wineserver makensis; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "windows: skipped, $tool is not installed (scripts/setup-deps.sh installs it)"
    echo "0 passed, 0 failed"
    exit 0
  fi
done

. scripts/lib/check.sh  # check NAME COMMAND..., counted in passed / failed

# The window is compiled against the WebView2 SDK, which dotnet restores.
if ! command -v dotnet >/dev/null 2>&1; then
  echo "windows: dotnet is not installed: built without the WebView2 window, whose tests are skipped"
fi

. scripts/lib/step.sh
# The test command builds the libraries and then zenfold.exe in the
# background (scripts/test.sh): wait for each job, show its step line and how
# long this suite waited for it, then build here what is still missing (at once
# when the job finished; the libraries' cache lives outside the checkout).
wait_for_background() {  # STATUS_FILE PID LABEL
  local waited status line
  [ -n "$1" ] || return 0
  waited=$(date +%s)
  while [ ! -f "$1" ] && kill -0 "${2:-0}" 2>/dev/null; do sleep 5; done
  [ -f "$1" ] || return 0
  read -r status line <"$1"
  echo "$line"
  echo "step: $3, waited for $(($(date +%s) - waited)) s"
  [ "$status" -eq 0 ] || tail -n 40 "$1.log"
}

echo "== windows libraries"
wait_for_background "${ZF_WIN_DEPS_STATUS:-}" "${ZF_WIN_DEPS_PID:-}" "windows libraries"
# quietly LOG COMMAND...: the command's output goes to LOG, the step's line
# (printed by timed) to this suite's output.
quietly() { "${@:2}" >"$1" 2>&1; }
if ! timed "windows libraries" quietly "$work/deps.log" nice -n 10 bash scripts/windows/deps.sh; then
  tail -n 40 "$work/deps.log"
  echo "windows: the libraries failed to build"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== windows build"
wait_for_background "${ZF_WIN_BUILD_STATUS:-}" "${ZF_WIN_BUILD_PID:-}" "build build-win"
if ! timed "build build-win" quietly "$work/build.log" nice -n 10 bash scripts/windows/build.sh; then
  tail -n 40 "$work/build.log"
  echo "windows: the build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== tests under Wine"
bash scripts/windows/test.sh | tee "$work/tests.log"
counts=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$work/tests.log" | tail -n 1)
passed=$((passed + $(sed -E 's/^([0-9]+) passed.*/\1/' <<<"${counts:-0 passed, 1 failed}")))
failed=$((failed + $(sed -E 's/^[0-9]+ passed, ([0-9]+) failed.*/\1/' <<<"${counts:-0 passed, 1 failed}")))

echo "== installer"
# The installer, in a prefix of its own (as a fresh Windows user would have).
installer=$(bash scripts/windows/installer.sh "$work" 2>"$work/installer.log")
if [ -f "$installer" ]; then
  passed=$((passed + 1))
  echo "ok - installer built: $(basename "$installer"), $(stat -c %s "$installer") bytes"
else
  failed=$((failed + 1))
  echo "not ok - installer built"
  tail -n 20 "$work/installer.log"
fi

on_prefix() { WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY= "$@"; }
install_dir() { printf '%s' "$prefix/drive_c/users/$(id -un)/AppData/Local/Programs/Zenfold"; }
start_menu() { printf '%s' "$prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zenfold"; }

# Silent install (/S): waits for every program of the prefix to end.
installs() {
  mkdir -p "$prefix"
  on_prefix timeout 120 wine wineboot -i </dev/null &&
    on_prefix timeout 120 wine "$installer" /S </dev/null &&
    on_prefix timeout 60 wineserver -w &&
    [ -f "$(install_dir)/zenfold.exe" ] && [ -f "$(install_dir)/uninstall.exe" ] &&
    [ -f "$(install_dir)/assets/xbox-index.json" ] && [ -d "$(start_menu)" ] &&
    { [ ! -f "$build/bin/WebView2Loader.dll" ] ||
      { [ -f "$(install_dir)/WebView2Loader.dll" ] && cmp -s "$build/bin/WebView2-LICENSE.txt" "$(install_dir)/WebView2-LICENSE.txt"; }; } &&
    on_prefix wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.zenfold.desktop' </dev/null
}

# The installed program answers as the built one does.
installed_program_starts() {
  on_prefix timeout 120 wine "$(install_dir)/zenfold.exe" invoke core_info >"$work/installed.json" </dev/null &&
    on_prefix timeout 120 wine "$build/bin/zenfold.exe" invoke core_info >"$work/built.json" </dev/null &&
    [ -s "$work/installed.json" ] && cmp "$work/installed.json" "$work/built.json"
}

# Silent uninstall: the files, the Start-menu folder and the registry entry go.
uninstalls() {
  on_prefix timeout 120 wine "$(install_dir)/uninstall.exe" /S </dev/null &&
    on_prefix timeout 60 wineserver -w &&
    [ ! -e "$(install_dir)" ] && [ ! -e "$(start_menu)" ] &&
    ! on_prefix wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.zenfold.desktop' </dev/null
}

# The updater's way (/UPDATE, only the progress page): the installer waits
# for the running program, replaces it and starts the new version. A second
# installer of another version stands for the release; the running copy is
# the installed program serving on a loopback port, stopped by hand where the
# real program leaves by itself.
update_port=18791
display_version() {
  on_prefix wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.zenfold.desktop' /v DisplayVersion \
    </dev/null 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $NF}'
}
updates_a_running_copy() {
  local update serve_pid installer_pid xvfb_pid status=1
  update=$(ZF_VERSION=9.9.9-update bash scripts/windows/installer.sh "$work/update" 2>"$work/update-installer.log") || return 1
  installs || return 1
  on_prefix wine "$(install_dir)/zenfold.exe" serve --port "$update_port" </dev/null >"$work/serve.log" 2>&1 &
  serve_pid=$!
  for _ in $(seq 1 60); do
    curl -s -o /dev/null "http://127.0.0.1:$update_port/" && break
    sleep 1
  done
  # A display of its own for the progress page and the program it starts,
  # alive until the end of the check.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    DISPLAY=":$(head -n 1 "$work/display")" wine "$update" /UPDATE </dev/null >/dev/null 2>&1 &
  installer_pid=$!
  sleep 8
  # Still waiting: the running copy is untouched. A second installer that
  # may wait only 3 s gives up without asking anything (it ends by itself,
  # with status 2) and replaces nothing.
  local gave_up=1
  WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    DISPLAY=":$(head -n 1 "$work/display")" timeout 60 wine "$update" /UPDATE /WAIT=3 </dev/null >/dev/null 2>&1
  gave_up=$?
  [ "$gave_up" -eq 2 ] || echo "   /UPDATE /WAIT=3 with the program running ended with status $gave_up, not 2"
  if [ "$gave_up" -eq 2 ] && kill -0 "$installer_pid" 2>/dev/null && [ "$(display_version)" != 9.9.9-update ]; then
    # $! is the shell that runs on_prefix; the Windows program is its child.
    pkill -TERM -P "$serve_pid" 2>/dev/null
    kill "$serve_pid" 2>/dev/null
    wait "$serve_pid" 2>/dev/null
    for _ in $(seq 1 90); do
      kill -0 "$installer_pid" 2>/dev/null || break
      sleep 1
    done
    # Replaced, and the new version started from the installed folder.
    if ! kill -0 "$installer_pid" 2>/dev/null && [ "$(display_version)" = 9.9.9-update ] &&
      pgrep -f 'Programs.Zenfold.zenfold\.exe' >/dev/null; then
      status=0
    fi
  fi
  pkill -TERM -P "$serve_pid" 2>/dev/null
  kill "$serve_pid" "$installer_pid" 2>/dev/null
  on_prefix wineserver -k >/dev/null 2>&1
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  return $status
}

if [ -f "$installer" ]; then
  check "installs silently into a clean Wine prefix" installs
  check "the installed zenfold.exe answers invoke core_info" installed_program_starts
  check "uninstalls silently, leaving no files" uninstalls
  check "/UPDATE waits for the running program (a short wait gives up with status 2, asking nothing), replaces it and starts the new version" updates_a_running_copy
fi

echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
