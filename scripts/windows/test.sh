#!/usr/bin/env bash
# Runs the Windows build of build-win/ under Wine, in a Wine prefix of our own,
# and ends with "N passed, N failed":
#   - each *_tests.exe once (one Wine start per executable), counting the test
#     cases GoogleTest reports; ZF_WIN_TESTS (a regular expression) picks
#     executables by name; the window's (zf-webview2_tests, built with the
#     WebView2 SDK) and the updater's under Xvfb;
#   - zenfold.exe on the demo machine of the Linux build (build/ or
#     $ZF_LINUX_BUILD_DIR): `invoke core_info`, `invoke steam_root` and
#     `invoke library` must print the same bytes as the Linux program, each
#     counted as one case. (`platforms` differs by design: Wine sets its own
#     ProgramData, and the notes join paths with the system's separator.)
# Every Wine call has a time limit, and the prefix's server is stopped at the
# end, so a hanging program ends in a failure, never in a hung run.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${ZF_WIN_BUILD_DIR:-$root/build-win}
linux_build=${ZF_LINUX_BUILD_DIR:-$root/build}
limit=${ZF_WIN_TEST_TIMEOUT:-900}
. scripts/windows/wine-env.sh
# The tests' helper programs (tinyproxy, microsocks, minisign) are Linux
# programs, which Wine starts by their full path.
export ZF_TEST_TOOLS_DIR=${ZF_TEST_TOOLS_DIR:-/usr/bin}

# with_display WIDTHxHEIGHT COMMAND...: runs the command on an Xvfb display of
# its own. Xvfb picks a free display number itself (-displayfd), so runs at
# the same time never share one, as xvfb-run -a's guess can.
with_display() {
  local size=$1 fifo number xvfb status
  shift
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    kill "$xvfb" 2>/dev/null
    echo "with_display: Xvfb did not start" >&2
    return 1
  fi
  # Wine's desktop process stays with the display it was started on (its
  # size becomes the work area of every later program): a new one starts
  # with this display and ends with it.
  wineserver -k >/dev/null 2>&1
  DISPLAY=":$number" "$@"
  status=$?
  wineserver -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  return "$status"
}

passed=0
failed=0
own_process='ApiServerLanes.*'
own_ok=0
log=$(mktemp)
# A drive letter of the prefix mapped to an empty folder of this run, for the
# Xbox app's discovery (a .GamingRoot at a drive's root); the first free
# letter from X: down, taken atomically, as runs may share the prefix.
xbox_drive=$(mktemp -d)
xbox_link=""
trap 'rm -f "$log"; [ -z "$xbox_link" ] || rm -f "$xbox_link"; rm -rf "$xbox_drive"; wineserver -k >/dev/null 2>&1 || true' EXIT

if ! zf_wine_prefix_ready; then
  echo "wine: cannot make the prefix $WINEPREFIX"
  echo "0 passed, 1 failed"
  exit 1
fi

mkdir -p "$WINEPREFIX/dosdevices"
for letter in x w v u t s r q p; do
  if ln -s "$xbox_drive" "$WINEPREFIX/dosdevices/$letter:" 2>/dev/null; then
    xbox_link="$WINEPREFIX/dosdevices/$letter:"
    export ZF_TEST_XBOX_DRIVE="${letter^^}:"
    break
  fi
done

# Each executable's whole output stays in wine-logs/ of the build folder.
mkdir -p "$build/wine-logs"
for exe in "$build"/bin/*_tests.exe; do
  [ -f "$exe" ] || continue
  name=$(basename "$exe" .exe)
  if [ -n "${ZF_WIN_TESTS:-}" ] && ! grep -qE "$ZF_WIN_TESTS" <<<"$name"; then continue; fi
  echo "== $name"
  started=$(date +%s)
  # Suites that set up process-wide state on their first request (on Linux
  # every case runs in a process of its own) run in a second Wine process.
  # The window's tests make real windows (the updater's a stand-in of the
  # main window): they get a display of their own, large enough for the
  # window's opening size.
  display=()
  case "$name" in
    zf-webview2_tests | zf-updater_tests) display=(with_display 1920x1080) ;;
  esac
  ZF_SOURCE_DIR="$root" "${display[@]}" timeout -k 10 "$limit" wine "$exe" --gtest_brief=1 \
    --gtest_filter="-$own_process:SystemFileDialog.*" \
    >"$log" 2>&1
  status=$?
  if [ "$status" -eq 0 ]; then
    # One Wine process for each such case, as ctest runs them on Linux: the
    # state a case sets up would otherwise reach the next one.
    for case_name in $(ZF_SOURCE_DIR="$root" timeout -k 10 60 wine "$exe" --gtest_list_tests --gtest_filter="$own_process" 2>/dev/null |
      tr -d '\r' | awk '/^[^ ]/ {suite = $1} /^  [^ ]/ {print suite $1}'); do
      ZF_SOURCE_DIR="$root" timeout -k 10 "$limit" wine "$exe" --gtest_brief=1 --gtest_filter="$case_name" >"$log.own" 2>&1
      case_status=$?
      [ "$status" -eq 0 ] && status=$case_status
      # Several runs, one count: the passed cases add up, failures are listed.
      own_ok=$(( ${own_ok:-0} + $(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log.own" | tail -n 1 | grep . || echo 0) ))
      cat "$log.own" >>"$log"
      rm -f "$log.own"
    done
  fi
  # The browser mode's file dialog is a real window: its cases run in a
  # process of their own with a display (the server's other cases must not
  # have one, or their message boxes would wait for a click).
  if [ "$name" = zf-server_tests ]; then
    ZF_SOURCE_DIR="$root" with_display 1280x1024 timeout -k 10 "$limit" wine "$exe" --gtest_brief=1 \
      --gtest_filter="SystemFileDialog.*" >"$log.own" 2>&1
    dialog_status=$?
    [ "$status" -eq 0 ] && status=$dialog_status
    own_ok=$(( ${own_ok:-0} + $(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log.own" | tail -n 1 | grep . || echo 0) ))
    cat "$log.own" >>"$log"
    rm -f "$log.own"
  fi
  cp "$log" "$build/wine-logs/$name.log"
  grep -E '^\[  FAILED  \]|^\[==========\]|Failure$' "$log" | head -n 40
  ok=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log" | head -n 1)
  ok=$(( ${ok:-0} + ${own_ok:-0} ))
  own_ok=0
  # In brief mode GoogleTest prints each failed case once, with its time,
  # and no closing list.
  bad=$(grep -cE '^\[  FAILED  \] .+ \([0-9]+ ms\)$' "$log")
  ok=${ok:-0}
  bad=${bad:-0}
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$name did not end within $limit s"
    bad=$((bad + 1))
  elif [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then
    echo "$name ended with status $status"
    tail -n 20 "$log"
    bad=1
  fi
  echo "   $ok passed, $bad failed in $(( $(date +%s) - started )) s"
  passed=$((passed + ok))
  failed=$((failed + bad))
done

# The same answers as on Linux, byte for byte, from the same demo machine
# (its paths are Linux paths, which Wine reaches through its drive Z:).
if [ -z "${ZF_WIN_TESTS:-}" ]; then
  demo=$linux_build/demo
  if [ ! -x "$linux_build/bin/zenfold" ] || [ ! -f "$demo/steam/appcache/appinfo.vdf" ] || [ ! -f "$build/bin/zenfold.exe" ]; then
    echo "== demo machine: needs $linux_build/bin/zenfold, its demo machine and $build/bin/zenfold.exe"
    failed=$((failed + 1))
  else
    for command in core_info steam_root library; do
      run_env=(env STEAM_ROOT="$demo/steam" ProgramData="$demo/ProgramData" LEGENDARY_CONFIG_PATH="$demo/legendary"
        ZF_ASSETS_DIR="$root/desktop/assets" ZF_DEMO=1 HTTPS_PROXY=http://127.0.0.1:9)
      "${run_env[@]}" timeout 120 "$linux_build/bin/zenfold" invoke "$command" >"$log.linux" 2>/dev/null
      linux_status=$?
      "${run_env[@]}" timeout -k 10 300 wine "$build/bin/zenfold.exe" invoke "$command" >"$log.windows" 2>"$log.err"
      windows_status=$?
      if [ "$linux_status" -eq "$windows_status" ] && cmp -s "$log.linux" "$log.windows"; then
        echo "== zenfold.exe invoke $command: same $(wc -c <"$log.windows") bytes as on Linux"
        passed=$((passed + 1))
      else
        echo "== zenfold.exe invoke $command differs from Linux (status $windows_status, Linux $linux_status)"
        cmp "$log.linux" "$log.windows" | head -n 3
        tail -n 5 "$log.err"
        failed=$((failed + 1))
      fi
    done
    rm -f "$log.linux" "$log.windows" "$log.err"
  fi
fi

# launch_game hands its address to the system's opener (ShellExecuteExW):
# in a Wine prefix of its own (the shared one must not gain a handler), the
# steam scheme is registered ("URL Protocol", shell\open\command) to
# zf-argument-recorder.exe, which writes the arguments it got; the one it
# gets must be the address. Without the registration the answer is
# launcher_missing.
launch_case() {
  local name=$1 ok=$2
  if [ "$ok" = yes ]; then
    echo "== launch_game: $name"
    passed=$((passed + 1))
  else
    echo "== launch_game: $name FAILED"
    failed=$((failed + 1))
  fi
}
# Answers the arguments the recorder got for one launch_game call, or
# nothing; the answer's JSON goes to $log.answer.
launch_and_record() {
  rm -f "$launch_dir/recorded.txt"
  WINEPREFIX="$launch_dir/prefix" ZF_RECORDED_ARGUMENTS="$(WINEPREFIX="$launch_dir/prefix" winepath -w "$launch_dir/recorded.txt")" \
    STEAM_ROOT="$linux_build/demo/steam" ZF_ASSETS_DIR="$root/desktop/assets" ZF_DEMO=1 \
    timeout -k 10 120 wine "$build/bin/zenfold.exe" invoke launch_game "$1" >"$log.answer" 2>/dev/null
  for _ in $(seq 1 100); do [ -f "$launch_dir/recorded.txt" ] && break; sleep 0.1; done
  [ -f "$launch_dir/recorded.txt" ] && cat "$launch_dir/recorded.txt"
}
if [ -z "${ZF_WIN_TESTS:-}" ] && [ -f "$build/bin/zf-argument-recorder.exe" ] && [ -f "$linux_build/demo/steam/steamapps/appmanifest_292030.acf" ]; then
  launch_dir=$(mktemp -d)
  if WINEPREFIX="$launch_dir/prefix" timeout 120 wineboot -i >/dev/null 2>&1 && WINEPREFIX="$launch_dir/prefix" timeout 60 wineserver -w; then
    on_launch_prefix() { WINEPREFIX="$launch_dir/prefix" timeout 60 wine reg "$@" >/dev/null 2>&1; }
    recorder=$(WINEPREFIX="$launch_dir/prefix" winepath -w "$build/bin/zf-argument-recorder.exe")
    on_launch_prefix add 'HKCR\steam' /ve /d 'URL:Steam Protocol' /f &&
      on_launch_prefix add 'HKCR\steam' /v 'URL Protocol' /d '' /f &&
      on_launch_prefix add 'HKCR\steam\shell\open\command' /ve /d "\"$recorder\" \"%1\"" /f
    got=$(launch_and_record '{"appid":570,"action":"install"}')
    [ "$got" = "steam://install/570" ] && [ "$(cat "$log.answer")" = '{"handler":"steam"}' ] && ok=yes || ok=no
    launch_case "install hands the one argument steam://install/570 to the registered handler" "$ok"
    [ "$ok" = yes ] || echo "   got [$got], answered $(cat "$log.answer")"
    # 292030 is installed on the demo machine.
    got=$(launch_and_record '{"appid":292030,"action":"play"}')
    [ "$got" = "steam://rungameid/292030" ] && ok=yes || ok=no
    launch_case "play on the demo machine hands the one argument steam://rungameid/292030" "$ok"
    [ "$ok" = yes ] || echo "   got [$got], answered $(cat "$log.answer")"
    on_launch_prefix delete 'HKCR\steam' /f
    got=$(launch_and_record '{"appid":570,"action":"install"}')
    answer=$(cat "$log.answer")
    [ -z "$got" ] && [ "$answer" = '{"code":"launcher_missing","detail":"未安装 Steam 客户端"}' ] && ok=yes || ok=no
    launch_case "without a registered handler the answer is launcher_missing" "$ok"
    [ "$ok" = yes ] || echo "   got [$got], answered $answer"
  else
    launch_case "a Wine prefix of its own" no
  fi
  WINEPREFIX="$launch_dir/prefix" wineserver -k >/dev/null 2>&1
  rm -rf "$launch_dir" "$log.answer"
fi

echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
