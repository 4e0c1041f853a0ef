#!/usr/bin/env bash
# The release script end to end, for Linux: a throw-away minisign key, a
# version above the build's, the published folder served over HTTPS on
# 127.0.0.1 (as the update host, through ZF_NET_CONNECT_TO and a test CA),
# and a copy of the built program updating itself from it. The Linux release
# is built in build-release-test/ with the build's own compiler flags, so the
# compiler cache serves all but one object.
#
# With ZF_RELEASE_TEST_WINDOWS=1 (by hand: it needs the Windows build of
# scripts/windows/build.sh, and rebuilds it twice) the same is done for
# Windows: the installer of the build's version installed silently in a fresh
# Wine prefix updates itself from the Windows release; the installed
# zenfold.exe must then be the one a fresh install of the release gives.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="${ZF_BUILD_DIR:-$root/build}"
release_build="${ZF_RELEASE_TEST_BUILD_DIR:-$root/build-release-test}"
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. scripts/lib/check.sh

exe="$build/bin/zenfold"
old_version=$("$exe" --version | cut -d' ' -f2)
new_version="${old_version%.*}.$((${old_version##*.} + 96))"
publish="$work/publish"
base=$(sed -nE 's#.*kUpdateEndpointBase = "([^"]+)".*#\1#p' core/net/hosts.hpp)
host=${base#https://}
host=${host%%/*}
base_path=${base#https://$host}

make_key() {  # make_key NAME: a minisign key pair without a password
  minisign -G -W -p "$work/$1.pub" -s "$work/$1.sec" >/dev/null
}

run_release() {
  ZF_RELEASE_KEY="$(cat "$work/release.sec")" ZF_RELEASE_BUILD_DIR="$release_build" \
    ZF_RELEASE_BUILD_TYPE="${ZF_BUILD_TYPE:-RelWithDebInfo}" \
    bash scripts/release.sh --version "$new_version" --platforms linux --out "$publish" --notes "测试发布 \"$new_version\"" \
    --date 2026-12-15T03:00:00Z
}

package="$publish/$new_version/zenfold-$new_version-linux-x86_64"

release_folder_is_complete() {
  [ -x "$package" ] && [ -f "$package.minisig" ] && [ -f "$publish/unstable.json" ] &&
    # A pre-release is not published on the stable channel.
    [ ! -e "$publish/latest.json" ] &&
    "$package" --version | grep -qx "Zenfold $new_version" &&
    minisign -V -p "$work/release.pub" -m "$package" -q &&
    python3 - "$publish/unstable.json" "$package" "$new_version" "https://$host" <<'PY'
import base64, json, sys
manifest_path, package, version, base = sys.argv[1:5]
manifest = json.load(open(manifest_path, encoding="utf-8"))
assert list(manifest) == ["version", "notes", "pub_date", "platforms"], manifest
assert manifest["version"] == version and manifest["pub_date"] == "2026-12-15T03:00:00Z", manifest
assert manifest["notes"] == f'测试发布 "{version}"', manifest
entry = manifest["platforms"]["linux-x86_64"]
assert list(manifest["platforms"]) == ["linux-x86_64"], manifest
assert entry["url"].startswith(base + "/") and entry["url"].endswith(f"/{version}/zenfold-{version}-linux-x86_64"), entry
assert base64.b64decode(entry["signature"]) == open(package + ".minisig", "rb").read()
PY
}

key_stays_out_of_the_folder() {
  ! grep -rqF "$(sed -n 2p "$work/release.sec")" "$publish"
}

# A test CA and a certificate for the update host, and an HTTPS server on a
# free loopback port serving the published folder at the update base's path.
serve_publish() {
  mkdir -p "$work/www$(dirname "$base_path")" && ln -s "$publish" "$work/www$base_path" || return 1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Zenfold release test CA" \
    -keyout "$work/ca.key" -out "$work/ca.pem" >/dev/null 2>&1 &&
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$host" -keyout "$work/host.key" -out "$work/host.csr" \
      >/dev/null 2>&1 &&
    printf 'subjectAltName=DNS:%s\n' "$host" >"$work/host.ext" &&
    openssl x509 -req -in "$work/host.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
      -extfile "$work/host.ext" -out "$work/host.pem" >/dev/null 2>&1 || return 1
  python3 - "$work/www" "$work/host.pem" "$work/host.key" "$work/port" <<'PY' &
import functools, http.server, ssl, sys
folder, cert, key, port_file = sys.argv[1:5]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
PY
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && return 0; sleep 0.1; done
  return 1
}

# Runs install_update in the copy DIR/zenfold, trusting the key PUB.
update_copy() {
  env -u ZF_UPDATE_PUBKEY ZF_UPDATE_PUBKEY="$(base64 -w0 "$work/$2.pub")" ZF_NET_CA_FILE="$work/ca.pem" \
    ZF_NET_CONNECT_TO="$host:443:127.0.0.1:$(cat "$work/port")" \
    "$1/zenfold" invoke install_update '{"channel":"unstable"}' >"$1/answer" 2>"$1/log"
}

copy_updates_itself() {
  mkdir -p "$work/app" && cp "$exe" "$work/app/zenfold" &&
    update_copy "$work/app" release &&
    grep -q "\"targetVersion\":\"$new_version\"" "$work/app/answer" &&
    [ "$(sha256sum <"$work/app/zenfold")" = "$(sha256sum <"$package")" ] &&
    [ "$("$work/app/zenfold" --version)" = "Zenfold $new_version" ] &&
    # Now current: nothing newer on the channel.
    env ZF_UPDATE_PUBKEY="$(base64 -w0 "$work/release.pub")" ZF_NET_CA_FILE="$work/ca.pem" \
      ZF_NET_CONNECT_TO="$host:443:127.0.0.1:$(cat "$work/port")" \
      "$work/app/zenfold" invoke check_update '{"channel":"unstable"}' | grep -q '"available":false'
}

other_key_is_refused() {
  make_key other && mkdir -p "$work/refusing" && cp "$exe" "$work/refusing/zenfold" &&
    ! update_copy "$work/refusing" other &&
    grep -q '"code":"update_install_failed"' "$work/refusing/answer" &&
    cmp -s "$exe" "$work/refusing/zenfold" &&
    [ "$("$work/refusing/zenfold" --version)" = "Zenfold $old_version" ]
}

no_key_no_release() {
  local out
  out=$(env -u ZF_RELEASE_KEY -u ZF_RELEASE_KEY_FILE bash scripts/release.sh --platforms linux --out "$work/nokey" 2>&1)
  [ $? -ne 0 ] && [[ $out == *ZF_RELEASE_KEY* ]] && [ ! -e "$work/nokey" ]
}

# The browser mode of a copy installs the release through the page's command
# and hands over: the old process ends, the new version serves on the same
# port and opens a fresh page (the opener is a stand-in that writes down the
# address a browser would reach), and that process is the new version (it
# finds nothing newer on the channel).
browser_mode_restarts_as_new_version() {
  local dir="$work/browser" first
  mkdir -p "$dir/bin" "$dir/run" "$dir/home" && chmod 700 "$dir/run" && cp "$exe" "$dir/zenfold" || return 1
  # A forwarding page with a code posts it as a form: the stand-in writes it
  # down as the address with the code in its fragment, which trades the same
  # code at /v1/session.
  cat >"$dir/bin/xdg-open" <<EOF
#!/bin/sh
case "\$1" in
  file://*)
    page="\${1#file://}"
    if grep -q 'name="code"' "\$page"; then
      origin=\$(sed -n 's/.*action="\([^"]*\)\/v1\/session\/open".*/\1/p' "\$page")
      code=\$(sed -n 's/.*name="code" value="\([^"]*\)".*/\1/p' "\$page")
      echo "\$origin/#code=\$code" >> '$dir/opened'
    else
      sed -n 's/.*<a href="\([^"]*\)".*/\1/p' "\$page" >> '$dir/opened'
    fi ;;
  *) echo "\$1" >> '$dir/opened' ;;
esac
EOF
  chmod 700 "$dir/bin/xdg-open"
  env -i PATH="$dir/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home" STEAM_ROOT="$dir/no-steam" \
    ZF_UPDATE_PUBKEY="$(base64 -w0 "$work/release.pub")" ZF_NET_CA_FILE="$work/ca.pem" \
    ZF_NET_CONNECT_TO="$host:443:127.0.0.1:$(cat "$work/port")" \
    "$dir/zenfold" browser --idle-timeout 300 2>"$dir/log" &
  first=$!
  python3 - "$dir" "$new_version" "$first" <<'PY'
import json, os, re, sys, time, urllib.request
folder, version, first = sys.argv[1], sys.argv[2], int(sys.argv[3])

def wait(what, test, seconds=120):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}; log:\n" + open(os.path.join(folder, "log")).read())

def opened(count):
    def lines():
        try:
            found = open(os.path.join(folder, "opened")).read().split()
        except FileNotFoundError:
            return None
        return found if len(found) >= count else None
    return wait(f"page {count} to be opened", lines)[count - 1]

def post(origin, path, body, token=None, timeout=60):
    headers = {"Content-Type": "application/json", "Origin": origin}
    if token:
        headers["Authorization"] = f"Bearer {token}"
    request = urllib.request.Request(origin + path, data=json.dumps(body).encode(), headers=headers, method="POST")
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        return json.loads(answer.read() or b"null")

def session(address):
    match = re.fullmatch(r"(http://127\.0\.0\.1:\d+)/#code=([0-9a-f]+)", address)
    assert match, address
    return match.group(1), post(match.group(1), "/v1/session", {"code": match.group(2)})["token"]

def ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True

origin, token = session(opened(1))
answer = post(origin, "/v1/commands/install_update", {"channel": "unstable"}, token, timeout=300)
assert answer.get("targetVersion") == version, answer
wait("the old process to end", lambda: ended(first))
new_origin, new_token = session(opened(2))
assert new_origin == origin, (new_origin, origin)
check = post(origin, "/v1/commands/check_update", {"channel": "unstable"}, new_token)
assert check.get("available") is False and check.get("currentVersion") == version, check
post(origin, "/v1/quit", {}, new_token)
PY
  local status=$?
  kill "$first" 2>/dev/null
  return $status
}

check "the release script refuses to run without a key" no_key_no_release
make_key release
check "release.sh builds, signs and writes unstable.json for $new_version" run_release
check "the published folder holds the signed executable and a manifest the updater reads" release_folder_is_complete
check "the secret key is nowhere in the published folder" key_stays_out_of_the_folder
check "the folder is served over HTTPS on 127.0.0.1 as the update host" serve_publish
check "a copy of $old_version updates itself to $new_version (file hash, --version)" copy_updates_itself
check "a copy that trusts another key refuses the release and stays as it was" other_key_is_refused
check "the browser mode of $old_version installs $new_version, ends, and $new_version serves a fresh page on the same port" \
  browser_mode_restarts_as_new_version

if [ "${ZF_RELEASE_TEST_WINDOWS:-0}" = 1 ]; then
  . scripts/windows/wine-env.sh
  win_publish="$work/win-publish"
  win_build="${ZF_WIN_BUILD_DIR:-$root/build-win}"

  # Installs INSTALLER silently into a fresh prefix $work/NAME, which stays
  # the prefix of the following Wine calls, and sets `installed` to the
  # installed program's path.
  wine_install() {
    export WINEPREFIX="$work/$2"
    wine wineboot -i >/dev/null 2>&1 </dev/null && wine "$1" /S >/dev/null 2>&1 </dev/null && wineserver -w &&
      installed=$(find "$WINEPREFIX/drive_c/users" -path '*Programs/Zenfold/zenfold.exe' | head -n 1) &&
      [ -n "$installed" ]
  }

  old_installer_is_built() {
    env -u ZF_VERSION bash scripts/windows/build.sh >/dev/null &&
      env -u ZF_VERSION bash scripts/windows/installer.sh "$work/old" >"$work/old-installer"
  }

  windows_release() {
    ZF_RELEASE_KEY="$(cat "$work/release.sec")" \
      bash scripts/release.sh --version "$new_version" --platforms windows --out "$win_publish" --date 2026-12-15T03:00:00Z &&
      python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); assert list(m["platforms"]) == ["windows-x86_64"], m' \
        "$win_publish/unstable.json"
  }

  wine_copy_updates_itself() {
    local installer="$win_publish/$new_version/zenfold-setup-$new_version-x86_64.exe" reference app
    wine_install "$installer" reference || return 1
    reference=$installed
    wine "$reference" --version | tr -d '\r' | grep -qx "Zenfold $new_version" || return 1
    wineserver -k
    wine_install "$(cat "$work/old-installer")" app || return 1
    app=$installed
    wine "$app" --version | tr -d '\r' | grep -qx "Zenfold $old_version" || return 1
    # The HTTPS server now serves the Windows release.
    rm "$work/www$base_path" && ln -s "$win_publish" "$work/www$base_path" || return 1
    ZF_UPDATE_PUBKEY="$(base64 -w0 "$work/release.pub")" ZF_NET_CA_FILE="$(winepath -w "$work/ca.pem")" \
      ZF_NET_CONNECT_TO="$host:443:127.0.0.1:$(cat "$work/port")" \
      timeout 300 wine "$app" invoke install_update '{"channel":"unstable"}' </dev/null || return 1
    # The installer runs on after the program has left.
    wineserver -w
    [ "$(sha256sum <"$app")" = "$(sha256sum <"$reference")" ] &&
      wine "$app" --version | tr -d '\r' | grep -qx "Zenfold $new_version"
  }

  check "the Windows installer of $old_version is built" old_installer_is_built
  check "release.sh builds, signs and publishes the Windows installer of $new_version" windows_release
  check "a Wine-installed $old_version updates itself to $new_version (installed file hash, --version)" \
    wine_copy_updates_itself
  wineserver -k >/dev/null 2>&1
  # Leave the Windows build in the checkout's own version.
  env -u ZF_VERSION bash scripts/windows/build.sh >/dev/null 2>&1
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
