#!/usr/bin/env bash
# The release script end to end, for Linux: a throw-away minisign key, a
# version above the build's, the published folder served over HTTPS on
# 127.0.0.1 (as the update host, through ZF_NET_CONNECT_TO and a test CA),
# and a copy of the built program updating itself from it. The Linux release
# is built in build-release-test/ with the build's own compiler flags, so the
# compiler cache serves all but one object.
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

check "the release script refuses to run without a key" no_key_no_release
make_key release
check "release.sh builds, signs and writes unstable.json for $new_version" run_release
check "the published folder holds the signed executable and a manifest the updater reads" release_folder_is_complete
check "the secret key is nowhere in the published folder" key_stays_out_of_the_folder
check "the folder is served over HTTPS on 127.0.0.1 as the update host" serve_publish
check "a copy of $old_version updates itself to $new_version (file hash, --version)" copy_updates_itself
check "a copy that trusts another key refuses the release and stays as it was" other_key_is_refused

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
