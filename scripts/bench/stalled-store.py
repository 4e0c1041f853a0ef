#!/usr/bin/env python3
"""How long local answers take while the Steam store host stalls.

Starts `zenfold serve` on the window tests' fixture machine with the store
host routed to a loopback server that accepts connections and never answers,
abandons name look-ups of 20 ids each (the client gives up after 30 s, as the
page does), and meanwhile asks every 2 s for the library, the page and a
cover. Prints each local answer's time and the slowest one. Usage:

    python3 scripts/bench/stalled-store.py [ZENFOLD_BINARY]

There are four look-ups more than the server's request threads would be if
it took the HTTP library's default pool (at least 8, one less than the
cores), so that a server without room kept for local answers shows it on any
machine; ZF_STALLED_LOOKUPS sets another number.
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURE_ROOT = os.path.join(REPO, "desktop", "tests", "webdriver", "testdata", "steam_root")
TOKEN = "stalled-store-bench"
LOOKUPS = int(os.environ.get("ZF_STALLED_LOOKUPS", max(8, (os.cpu_count() or 1) - 1) + 4))
IDS_PER_LOOKUP = 20
WATCH_SECONDS = 45


def store_host():
    with open(os.path.join(REPO, "core", "net", "hosts.hpp"), encoding="utf-8") as f:
        return re.search(r'kSteamStore\s*=\s*"([^"]+)"', f.read()).group(1)


def get(base, path, timeout):
    request = urllib.request.Request(base + path, headers={"Authorization": f"Bearer {TOKEN}"})
    started = time.monotonic()
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            response.read()
            status = response.status
    except urllib.error.HTTPError as error:
        status = error.code
    except OSError as error:
        status = f"gave up ({error.__class__.__name__})"
    return status, time.monotonic() - started


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "bin", "zenfold"))
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(256)
    home = tempfile.mkdtemp(prefix="zf-stalled-")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "HOME": home,
           "STEAM_ROOT": FIXTURE_ROOT, "ZF_CORE_TOKEN": TOKEN,
           "ZF_NET_CONNECT_TO": f"{store_host()}:443:127.0.0.1:{silent.getsockname()[1]}"}
    server = subprocess.Popen([binary, "serve", "--port", "0"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    try:
        line = ""
        while "listening on" not in line:
            line = server.stderr.readline()
            if not line:
                raise RuntimeError("zenfold serve did not start")
        base = "http://" + re.search(r"listening on (\S+)", line).group(1)
        threading.Thread(target=lambda: server.stderr.read(), daemon=True).start()

        def lookup(n):
            ids = ",".join(str(1000000 + n * IDS_PER_LOOKUP + i) for i in range(IDS_PER_LOOKUP))
            status, seconds = get(base, f"/v1/steam/names?ids={ids}", timeout=30)
            print(f"       look-up {n + 1:2}: {status} after {seconds:.1f} s", flush=True)

        for n in range(LOOKUPS):
            threading.Thread(target=lookup, args=(n,), daemon=True).start()
        time.sleep(1)
        slowest = {}
        started = time.monotonic()
        while time.monotonic() - started < WATCH_SECONDS:
            for name, path in (("library", "/v1/steam/library"), ("page", "/"), ("cover", "/covers/230410")):
                status, seconds = get(base, path, timeout=60)
                print(f"{time.monotonic() - started:5.1f} s  {name:8} {status}  {seconds:6.2f} s", flush=True)
                slowest[name] = max(slowest.get(name, 0.0), seconds)
            time.sleep(2)
        print("slowest: " + ", ".join(f"{name} {seconds:.3f} s" for name, seconds in slowest.items()))
        print(f"slowest local answer: {max(slowest.values()):.3f} s")
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
        silent.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
