#!/usr/bin/env bash
# The things a newcomer meets first: the icons rendered from the one drawing,
# the desktop entry and AppStream metadata, the demo machine as the program
# itself reads it, `zenfold --demo`, the run script without a display, the
# `cmake --install` layout and the Debian package built by CPack.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="${ZF_BUILD_DIR:-$root/build}"
exe="$build/bin/zenfold"
demo="$build/demo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's settings file: one of this suite's own, never the user's.
export XDG_CONFIG_HOME="$work/config"

. scripts/lib/check.sh

image_size() { identify-im6.q16 -format '%wx%h' "$1"; }

icons_are_rendered() {
  local dir="$build/icons"
  [ "$(image_size "$dir/32x32.png")" = 32x32 ] &&
    [ "$(image_size "$dir/128x128.png")" = 128x128 ] &&
    [ "$(image_size "$dir/128x128@2x.png")" = 256x256 ] &&
    [ "$(image_size "$dir/icon.png")" = 512x512 ] &&
    [ "$(identify-im6.q16 "$dir/icon.ico" | wc -l)" -ge 5 ] &&
    icns2png -l "$dir/icon.icns" >"$work/icns" && grep -q '512x512' "$work/icns"
}

# Runs one command of the program on the demo machine; the answer goes to
# $work/answer.json and the diagnostic line to $work/log.
on_demo() {
  STEAM_ROOT="$demo/steam" ProgramData="$demo/ProgramData" LEGENDARY_CONFIG_PATH="$demo/legendary" \
    ZF_LAUNCHERS_HOME="$demo/launchers" "$exe" invoke "$@" >"$work/answer.json" 2>"$work/log"
}

demo_library() {
  on_demo library && python3 - "$work/answer.json" <<'PY'
import json, sys
games = json.load(open(sys.argv[1]))
types = {g["appType"] for g in games}
assert len(games) >= 55, len(games)
assert sum(1 for g in games if g["nameZh"]) >= 30
assert {"Game", "Tool", "DLC"} <= types, types
assert sum(1 for g in games if g["installed"] is None) >= 10  # played, not installed
assert sum(1 for g in games if g["installed"]) >= 30
assert all(g["name"] for g in games)
assert sum(1 for g in games if g["playtimeMinutes"]) >= 40
PY
}

demo_collections() {
  on_demo collections && python3 - "$work/answer.json" <<'PY'
import json, sys
collections = json.load(open(sys.argv[1]))
assert len(collections) == 5, collections
assert sum(c["dynamic"] for c in collections) == 1
assert sum(not c["native"] for c in collections) == 3
assert {c["id"] for c in collections if c["native"]} == {"favorite", "hidden"}
PY
}

demo_achievements() {
  for appid in 367520 413150 646570; do
    on_demo game_achievements "{\"appid\":$appid}" || return 1
    python3 - "$work/answer.json" <<'PY' || return 1
import json, sys
report = json.load(open(sys.argv[1]))
assert report["available"] and report["progressAvailable"], report
states = {item["unlocked"] for item in report["items"]}
assert states == {True, False, None}, states
assert any(item["hidden"] for item in report["items"])
assert all(item["name"] for item in report["items"])
PY
  done
}

demo_platforms() {
  on_demo platforms && python3 - "$work/answer.json" <<'PY'
import json, sys
records = json.load(open(sys.argv[1]))
epic = [r for r in records if r["source"] == "epic"]
assert len(epic) >= 6, epic
assert any(r["steamOwned"] for r in epic)
# The Linux launchers' own records: Lutris, itch and Heroic's GOG and Amazon stores.
installed = {(r["source"], r["installedBy"]) for r in records if r["installDir"]}
assert {("lutris", "lutris"), ("gog", "lutris"), ("itch", "itch"), ("gog", "heroic"), ("amazon", "heroic")} <= installed, installed
PY
}

demo_imports() {
  on_demo import_platforms \
    "{\"paths\":[\"$demo/exports/epic-library.json\",\"$demo/exports/ubisoft-library.json\",\"$demo/exports/ea-library.json\"]}" &&
    python3 - "$work/answer.json" <<'PY' && grep -q '导入 14 跳过 1' "$work/log"
import json, sys
records = json.load(open(sys.argv[1]))
assert {"epic", "ubisoft", "ea"} <= {r["source"] for r in records}
PY
}

demo_flag() {
  local answer
  answer=$(env -u STEAM_ROOT -u STEAM_PATH "$exe" --demo invoke steam_root 2>/dev/null) &&
    [ "$(python3 -c 'import json,sys; print(json.load(sys.stdin)["path"])' <<<"$answer")" = "$demo/steam" ]
}

run_without_display() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY ZF_BUILD_DIR="$build" bash scripts/run.sh >"$work/run.log" 2>&1 || status=$?
  cat "$work/run.log"
  [ "$status" -eq 2 ] && grep -q 'needs a graphical display' "$work/run.log" &&
    grep -q 'serve --port 8787' "$work/run.log"
}

install_layout() {
  local stage="$work/stage"
  DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null || return 1
  local missing=0
  for path in usr/bin/zenfold usr/share/zenfold/assets \
    usr/share/zenfold/demo/steam/appcache/appinfo.vdf \
    usr/share/zenfold/demo/exports/ea-library.json \
    usr/share/applications/com.zenfold.desktop.desktop \
    usr/share/metainfo/com.zenfold.desktop.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/com.zenfold.desktop.svg \
    usr/share/icons/hicolor/256x256/apps/com.zenfold.desktop.png; do
    [ -e "$stage/$path" ] || { echo "missing $path"; missing=1; }
  done
  [ "$missing" -eq 0 ] &&
    grep -q '"/usr/share/zenfold/demo/steam-library"' "$stage/usr/share/zenfold/demo/steam/config/libraryfolders.vdf"
}

debian_package() {
  rm -f "$build"/zenfold-desktop_*.deb
  (cd "$build" && cpack -G DEB >/dev/null) || return 1
  local deb
  deb=$(ls "$build"/zenfold-desktop_*.deb) || return 1
  # Whole outputs go to files first: grep -q ending a pipe early would fail it.
  dpkg-deb -I "$deb" >"$work/info" || return 1
  dpkg-deb -c "$deb" >"$work/contents" || return 1
  dpkg-deb --fsys-tarfile "$deb" >"$work/data.tar" || return 1
  tar -xOf "$work/data.tar" ./usr/share/zenfold/demo/steam/config/libraryfolders.vdf >"$work/folders" || return 1
  cat "$work/info"
  grep -q '^ Package: zenfold-desktop$' "$work/info" &&
    grep -q '^ Version: 0.1.0~unstable.3$' "$work/info" &&
    grep -E '^ Depends:.*libcurl4' "$work/info" >/dev/null &&
    grep -E '^ Depends:.*libssl3' "$work/info" >/dev/null &&
    grep -E '^ Depends:.*libcpp-httplib' "$work/info" >/dev/null &&
    grep -E '^ Depends:.*ca-certificates' "$work/info" >/dev/null &&
    grep -E '^ Depends:.*libwebkit2gtk-4.1-0' "$work/info" >/dev/null &&
    grep -E '^ Depends:.*libgtk-3-0' "$work/info" >/dev/null &&
    grep -q './usr/share/zenfold/demo/steam/config/loginusers.vdf' "$work/contents" &&
    grep -q '"/usr/share/zenfold/demo/steam-library"' "$work/folders"
}

# The command line (--version, --help, invoke) starts without GTK, WebKit,
# cpp-httplib, libcurl or OpenSSL: the window and the API server are modules
# built into the program, and libcurl is opened on the first request.
command_line_without_window_libraries() {
  ldd "$build/bin/zenfold" >"$work/ldd" || return 1
  ! grep -E 'libgtk|libgdk|libwebkit|libjavascriptcore|libsoup|libcpp-httplib|libcurl|libssl|libcrypto' "$work/ldd"
}

check "bundle icons rendered from the drawing" icons_are_rendered
check "the command line needs no window, server or network libraries" command_line_without_window_libraries
check "desktop entry is valid" desktop-file-validate desktop/packaging/com.zenfold.desktop.desktop
check "AppStream metadata is valid" appstreamcli validate --no-net desktop/packaging/com.zenfold.desktop.metainfo.xml
check "demo library" demo_library
check "demo collections" demo_collections
check "demo achievements" demo_achievements
check "demo launcher sources" demo_platforms
check "demo export files" demo_imports
check "zenfold --demo" demo_flag
check "run script without a display" run_without_display
check "install layout" install_layout
check "Debian package" debian_package

echo "${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
