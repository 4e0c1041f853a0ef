"""What the window's WebDriver tests share: the WebDriver client, the local
servers the tests start (pictures, a release host, a host that never answers),
the native-dialog answerer and the display.
"""
import base64
import http.server
import json
import os
import re
import ssl
import socket
import subprocess
import threading
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
FIXTURE_ROOT = os.path.join(HERE, "testdata", "steam_root")
PAGE = "zf://app/"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(Exception):
    pass


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"null").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.read().decode(errors="replace")) from None


class Session:
    def __init__(self, driver, binary):
        self.driver = driver
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": ["--automation"]},
        }}}
        value = driver.call("POST", "/session", caps, timeout=120)
        self.id = value["sessionId"]

    def call(self, method, path, body=None, timeout=60):
        return self.driver.call(method, f"/session/{self.id}{path}", body, timeout)

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args, timeout=60):
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    def wait_for(self, script, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.run(script):
                return True
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for: {script}")

    def close(self):
        # Closing the window first lets the program end normally, so the web
        # view's storage is written out before the driver drops the session.
        try:
            self.call("DELETE", "/window")
        except WebDriverError:
            pass
        time.sleep(1.0)
        try:
            self.driver.call("DELETE", f"/session/{self.id}")
        except WebDriverError:
            pass


class Picture(http.server.BaseHTTPRequestHandler):
    PNG = base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==")
    requests = 0

    def do_GET(self):
        Picture.requests += 1
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(self.PNG)

    def log_message(self, *args):
        pass


def update_endpoint_base():
    """The update base URL as the program has it compiled in."""
    with open(os.path.join(REPO, "core", "net", "hosts.hpp"), encoding="utf-8") as f:
        match = re.search(r'kUpdateEndpointBase\s*=\s*"([^"]+)"', f.read())
    return match.group(1)


class ReleaseHost:
    """A real HTTPS server answering for the update host (reached through
    ZF_NET_CONNECT_TO, trusted through ZF_NET_CA_FILE) with an unstable
    manifest and a package signed by a fresh minisign key."""

    def __init__(self, folder, package):
        base = update_endpoint_base()
        host = base.split("://", 1)[1].split("/", 1)[0]
        path = "/" + base.split("://", 1)[1].split("/", 1)[1]
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", f"/CN={host}", "-addext", f"subjectAltName=DNS:{host}"],
                       check=True, capture_output=True)
        secret, public = os.path.join(folder, "key.sec"), os.path.join(folder, "key.pub")
        subprocess.run(["minisign", "-G", "-W", "-s", secret, "-p", public], check=True, capture_output=True)
        package_file = os.path.join(folder, "package")
        with open(package_file, "wb") as f:
            f.write(package)
        subprocess.run(["minisign", "-S", "-s", secret, "-m", package_file, "-x", package_file + ".minisig"],
                       check=True, capture_output=True)
        with open(public, "rb") as f:
            self.public_key = base64.b64encode(f.read()).decode()
        with open(package_file + ".minisig", "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        manifest = json.dumps({"version": "0.2.0-unstable.1", "notes": "新版本", "platforms": {
            "linux-x86_64": {"signature": signature, "url": base + "/package"}}}).encode()
        answers = {path + "/unstable.json": manifest, path + "/package": package}

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = answers.get(self.path.split("?")[0])
                self.send_response(200 if body is not None else 404)
                body = body if body is not None else b"not here"
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.environment = {
            "ZF_NET_CA_FILE": cert,
            "ZF_NET_CONNECT_TO": f"{host}:443:127.0.0.1:{self.server.server_address[1]}",
            "ZF_UPDATE_PUBKEY": self.public_key,
        }


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def hanging_hosts():
    """The hosts the platform sources ask, as the program has them compiled in."""
    with open(os.path.join(REPO, "core", "net", "hosts.hpp"), encoding="utf-8") as f:
        text = f.read()
    return [re.search(name + r'\s*=\s*"([^"]+)"', text).group(1)
            for name in ("kJsDelivr", "kJsDelivrFastly", "kGitHubRaw", "kGogWeb")]


class SilentServer:
    """Accepts connections (the kernel completes them from the backlog) and
    never answers, not even the TLS handshake."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(64)
        self.port = self.socket.getsockname()[1]

    def connect_to(self, host):
        return f"{host}:443:127.0.0.1:{self.port}"


class answer_dialog:
    """Waits (in the background) for the native dialog titled `title`,
    focuses it and types: the location `text` (after Ctrl+L) when given, then
    `keys`. wait() joins it."""

    def __init__(self, title, *keys, text=None):
        self.thread = threading.Thread(target=self._run, args=(title, keys, text), daemon=True)
        self.thread.start()

    @staticmethod
    def _run(title, keys, text):
        def xdotool(*args):
            subprocess.run(["xdotool", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        xdotool("search", "--sync", "--onlyvisible", "--name", f"^{title}$", "windowfocus")
        time.sleep(0.5)
        if text is not None:
            xdotool("key", "ctrl+l")
            time.sleep(0.3)
            xdotool("type", "--delay", "20", text)
            time.sleep(0.5)
        for key in keys:
            xdotool("key", key)
            time.sleep(0.1)

    def wait(self, timeout):
        self.thread.join(timeout)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def print_log_tail(path, lines=30):
    if not path or not os.path.exists(path):
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        tail = f.read().splitlines()[-lines:]
    print("     -- last lines of the driver's and the program's output:", flush=True)
    for line in tail:
        print(f"     | {line}", flush=True)


def wait_for_port(port, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"nothing listens on {port}")
