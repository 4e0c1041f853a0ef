#!/usr/bin/env python3
"""End-to-end tests of the desktop window through WebKitWebDriver.

Starts Xvfb, WebKitWebDriver and, per WebDriver session, the zenfold window in
its --automation mode, all with a temporary HOME. Usage:

    window_webdriver.py ZENFOLD_BINARY [SCREENSHOT_DIR]

Prints one line per test and ends with "N passed, N failed".
"""
import base64
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from webdriver_harness import (  # noqa: F401  (also used by the page suite's window tests)
    Driver,
    FIXTURE_ROOT,
    HERE,
    PAGE,
    Picture,
    REPO,
    ReleaseHost,
    Session,
    SilentServer,
    WebDriverError,
    answer_dialog,
    check,
    free_port,
    hanging_hosts,
    print_log_tail,
    start_xvfb,
    update_endpoint_base,
    wait_for_port,
)


# Runs one command the way the page does, with a request to the page's own
# origin; answers {ok, value} or {ok: false, error: the answer's body}.
INVOKE = """
const done = arguments[arguments.length - 1];
fetch('/v1/commands/' + arguments[0], {method: 'POST', headers: {'Content-Type': 'application/json'},
                                       body: JSON.stringify(arguments[1] || {})})
  .then(async (r) => { const body = await r.json(); done(r.ok ? {ok: true, value: body} : {ok: false, error: body}); },
        (error) => done({ok: false, error: String(error)}));
"""

WINDOW = "return window.__ZF_HOST__ === 'window';"


def test_window_size(session, env):
    rect = session.call("GET", "/window/rect")
    check((rect["width"], rect["height"]) == (1280, 820), f"opens at 1280x820, got {rect}")
    inner = session.run("return [window.innerWidth, window.innerHeight];")
    check(inner == [1280, 820], f"inner size {inner}")
    session.call("POST", "/window/rect", {"width": 600, "height": 400})
    time.sleep(0.5)
    rect = session.call("GET", "/window/rect")
    check(rect["width"] >= 800 and rect["height"] >= 560, f"shrank below 800x560: {rect}")
    # 800 x 560 itself is allowed: it fits a 1366 x 768 screen at 125 % scaling.
    session.call("POST", "/window/rect", {"width": 800, "height": 560})
    time.sleep(0.5)
    inner = session.run("return [window.innerWidth, window.innerHeight];")
    check(inner == [800, 560], f"inner size at the minimum {inner}")
    session.call("POST", "/window/rect", {"width": 1280, "height": 820})


def test_page_from_embedded_files(session, env):
    session.navigate(PAGE)
    session.wait_for("return document.readyState === 'complete';")
    check(session.run("return location.href;") == PAGE, "page origin")
    check(session.run("return document.title;") == "Zenfold · 禅叠馆", "title")
    # A deep route is answered with the entry document, so a reload keeps it.
    session.navigate(PAGE + "library")
    session.wait_for("return document.readyState === 'complete';")
    check(session.run("return document.title;") == "Zenfold · 禅叠馆", "deep route served the page")
    status = session.run_async("""
      const done = arguments[arguments.length - 1];
      fetch('/assets/no-such-file.js').then((r) => done(r.status), (e) => done(String(e)));""")
    check(status == 404, f"unknown file: {status}")


def test_window_marks_the_page(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    kept = session.run("""
      try { window.__ZF_HOST__ = 'browser'; } catch (e) {}
      return [window.__ZF_HOST__, '__ZF_TEST_HOST__' in window, !!(window.webkit && window.webkit.messageHandlers
        && window.webkit.messageHandlers.zf)];""")
    check(kept == ["window", False, False], f"the mark, no old bridge: {kept}")
    version = session.run_async("""
      const done = arguments[arguments.length - 1];
      fetch('/v1/shell/version', {method: 'POST', body: '{}'}).then((r) => r.json()).then(done, (e) => done({error: String(e)}));""")
    check(version == "0.1.0-unstable.3", f"version {version}")


def test_command_result(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    out = session.run_async(INVOKE, "core_info", {})
    check(out == {"ok": True, "value": {"version": "0.1.0", "stage": "S1"}}, f"core_info {out}")
    root = session.run_async(INVOKE, "steam_root", None)
    check(root["ok"] and root["value"]["path"].endswith("steam_root"), f"steam_root {root}")


def test_command_error(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    out = session.run_async(INVOKE, "game_badges", {"appid": 0})
    check(out == {"ok": False, "error": {"code": "invalid", "detail": "appid 无效"}}, f"game_badges 0 {out}")
    keys = session.run_async("""
      const done = arguments[arguments.length - 1];
      fetch('/v1/commands/game_badges', {method: 'POST', body: '{"appid":0}'})
        .then((r) => r.json()).then((e) => done(Object.keys(e)));""")
    check(keys == ["code", "detail"], f"error members {keys}")


def test_argument_text(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    out = session.run_async(INVOKE, "game_badges", {"appid": 1.5})
    check(not out["ok"] and isinstance(out["error"], str)
          and out["error"].startswith("invalid args `appid` for command `game_badges`: "), f"1.5 {out}")
    missing = session.run_async(INVOKE, "game_achievements", {})
    check(missing == {"ok": False, "error": "invalid args `appid` for command `game_achievements`: "
                                            "command game_achievements missing required key appid"}, f"{missing}")


def test_unknown_command(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    out = session.run_async(INVOKE, "Core_Info", {})
    check(out == {"ok": False, "error": "Command Core_Info not found"}, f"{out}")


def test_commands_answer_in_order(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    order = session.run_async("""
      const done = arguments[arguments.length - 1];
      const seen = [];
      const calls = [];
      for (let i = 0; i < 20; i++) {
        const name = i % 2 ? 'core_info' : 'steam_root';
        calls.push(fetch('/v1/commands/' + name, {method: 'POST', body: '{}'}).then((r) => r.text())
          .then(() => seen.push(i), () => seen.push(i)));
      }
      Promise.all(calls).then(() => done(seen));""")
    check(order == list(range(20)), f"answer order {order}")


def test_local_commands_do_not_wait_for_the_network(session, env):
    # Every platform source's host hangs; library must still answer at once.
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    out = session.run_async("""
      const done = arguments[arguments.length - 1];
      const invoke = (name, args) => fetch('/v1/commands/' + name, {method: 'POST', body: JSON.stringify(args)})
        .then((r) => r.ok ? r.json() : Promise.reject(r.status));
      const started = performance.now();
      window.__zfPlatformsTook = undefined;
      invoke('platforms', {gogUsername: 'someone'}).then(
        () => performance.now() - started, () => -1).then((ms) => { window.__zfPlatformsTook = ms; });
      const platformsDone = () => window.__zfPlatformsTook !== undefined;
      setTimeout(() => {
        const asked = performance.now();
        invoke('library', {}).then(
          (games) => done({ms: performance.now() - asked, games: games.length, platformsPending: !platformsDone()}),
          (error) => done({error}));
      }, 1000);""", timeout=60)
    check("ms" in out and out["platformsPending"], f"library while platforms waits: {out}")
    check(out["ms"] < 1000, f"library answered in {out['ms']:.0f} ms while platforms waited")
    print(f"     library answered in {out['ms']:.0f} ms while platforms waited", flush=True)
    # Polled with short scripts: one asynchronous script held open for most of
    # the time budget ends in the driver's own script time-out instead.
    session.wait_for("return window.__zfPlatformsTook !== undefined;", timeout=40)
    took = session.run("return window.__zfPlatformsTook;")
    check(0 <= took < 25000, f"platforms answered after {took:.0f} ms")
    print(f"     platforms answered in {took / 1000:.1f} s", flush=True)


PROGRESS = """
const done = arguments[arguments.length - 1];
fetch('/v1/update/progress?after=' + arguments[0]).then((r) => r.json()).then(done, (e) => done({error: String(e)}));
"""


def test_update_check_and_progress_route(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    # check_update answers a result or an error envelope, depending on
    # whether the update host is reachable; the progress route answers while
    # nothing installs.
    out = session.run_async(INVOKE, "check_update", {"channel": "stable"}, timeout=120)
    check(out.get("ok") is True or set(out["error"].keys()) == {"code", "detail"}, f"check_update {out}")
    progress = session.run_async(PROGRESS, 0)
    check(progress.get("running") is False and isinstance(progress.get("next"), int), f"progress {progress}")


def test_update_progress_polled_in_order(session, env):
    # A copy of the program runs this session, because installing replaces
    # the executable.
    session.close()
    env["session"] = Session(env["driver"], env["update_binary"])
    session = env["session"]
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    before = session.run_async(PROGRESS, 0)["next"]
    out = session.run_async(INVOKE, "install_update", {"channel": "unstable"}, timeout=120)
    check(out.get("ok") is True, f"install_update failed: {out.get('error')}")
    check(out["value"]["available"] is True and out["value"]["targetVersion"] == "0.2.0-unstable.1", f"{out['value']}")
    progress = session.run_async(PROGRESS, before)
    check(progress["running"] is False, f"still running: {progress}")
    events = progress["events"]
    size = env["package_size"]
    check(len(events) >= 3, f"too few progress events: {len(events)}")
    check(all(e["done"] is False for e in events[:-1]) and events[-1]["done"] is True, "done only on the last event")
    check(events[-1] == {"downloaded": size, "total": size, "percent": 100, "done": True}, f"last {events[-1]}")
    downloaded = [e["downloaded"] for e in events[:-1]]
    check(downloaded == sorted(downloaded) and len(set(downloaded)) == len(downloaded), "downloaded grows per event")
    percents = [e["percent"] for e in events[:-1]]
    check(percents == sorted(percents), f"percents out of order: {percents}")
    session.close()
    env["session"] = None
    with open(env["update_binary"], "rb") as f:
        check(f.read() == env["package"], "the program copy was replaced by the package")


# One of the window's own operations, as the page asks for it.
ASK = """
const done = arguments[arguments.length - 1];
const body = arguments[0] === 'confirm' ? {text: arguments[1], title: arguments[2]}
  : arguments[0] === 'message' ? {text: arguments[1], title: arguments[2], kind: 'warning'}
  : arguments[1];
fetch('/v1/shell/' + arguments[0], {method: 'POST', body: JSON.stringify(body)})
  .then((r) => r.json()).then((value) => done({value}), (error) => done({error: String(error)}));
"""


def test_native_dialogs(session, env):
    if not shutil.which("xdotool"):
        raise AssertionError("xdotool is missing (bash scripts/setup-deps.sh installs it)")
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    typist = answer_dialog("确认删除", "Return")
    out = session.run_async(ASK, "confirm", "真的删除？", "确认删除")
    typist.wait(timeout=30)
    check(out == {"value": True}, f"confirm OK {out}")
    typist = answer_dialog("再确认", "Escape")
    out = session.run_async(ASK, "confirm", "真的删除？", "再确认")
    typist.wait(timeout=30)
    check(out == {"value": False}, f"confirm cancelled {out}")
    typist = answer_dialog("提示", "Return")
    out = session.run_async(ASK, "message", "已完成", "提示")
    typist.wait(timeout=30)
    check(out == {"value": None}, f"message {out}")

    export = os.path.join(env["home"], "epic-export.json")
    with open(export, "w") as f:
        f.write("[]")
    options = {"title": "选择导出文件", "multiple": True, "filters": [{"name": "平台库导出", "extensions": ["json"]}]}
    typist = answer_dialog("选择导出文件", "Return", text=export)
    out = session.run_async(ASK, "open_file_dialog", options)
    typist.wait(timeout=30)
    check(out == {"value": [export]}, f"file dialog {out}")
    typist = answer_dialog("选择导出文件", "Escape")
    out = session.run_async(ASK, "open_file_dialog", options)
    typist.wait(timeout=30)
    check(out == {"value": None}, f"file dialog cancelled {out}")


def test_marks_reach_every_front(session, env):
    # A mark set in the window is the settings file's: `zenfold invoke`, like
    # the browser mode, reads the same file.
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    written = session.run_async(INVOKE, "update_settings", {"hidden": ["steam:230410"]})
    check(written["ok"] and written["value"]["hidden"] == ["steam:230410"], f"update_settings {written}")
    read = subprocess.run([env["binary"], "invoke", "settings"], capture_output=True, timeout=60)
    check(read.returncode == 0 and json.loads(read.stdout)["hidden"] == ["steam:230410"], f"invoke {read.stdout!r}")
    cleared = session.run_async(INVOKE, "update_settings", {"hidden": []})
    check(cleared["ok"], f"cleared {cleared}")


def test_window_stays_on_its_origin(session, env):
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    for target in ["https://store.steampowered.com/", "file:///etc/hostname", "zf://other/index.html"]:
        session.run("location.href = arguments[0];", target)
        time.sleep(0.7)
        check(session.run("return location.href;").startswith(PAGE), f"left the page for {target}")
    # A link to a new window is handed to the desktop's opener, never opened
    # in the window.
    session.run("""
      const a = document.createElement('a');
      a.id = 'zf-e2e-link'; a.href = 'https://store.steampowered.com/app/570/'; a.target = '_blank';
      a.textContent = 'store'; a.style.cssText = 'position:fixed;top:300px;left:600px;z-index:99999;font-size:40px';
      document.body.appendChild(a);""")
    element = session.call("POST", "/element", {"using": "css selector", "value": "#zf-e2e-link"})
    element_id = next(iter(element.values()))
    session.call("POST", f"/element/{element_id}/click", {})
    time.sleep(0.7)
    check(session.run("return location.href;").startswith(PAGE), "followed a target=_blank link")
    handles = session.call("GET", "/window/handles")
    check(len(handles) == 1, f"windows {handles}")
    check(wait_for_opened(env, "https://store.steampowered.com/app/570/"), f"opener got {read_opened(env)}")


def read_opened(env):
    try:
        with open(env["opened"], encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_for_opened(env, address, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if address in read_opened(env):
            return True
        time.sleep(0.2)
    return False


def register_opener(env, scheme):
    """Makes the test's recording program the desktop's default for `scheme`."""
    with open(env["mimeapps"], "a", encoding="utf-8") as f:
        f.write(f"x-scheme-handler/{scheme}=zf-test-opener.desktop\n")


def test_launch_through_the_system_opener(session, env):
    # The window asks the desktop the way every other host does (xdg-mime,
    # xdg-open): with no program for steam: the answer is launcher_missing, the
    # same as `zenfold invoke` gives here; once one is registered, the address
    # reaches it.
    session.navigate(PAGE)
    session.wait_for(WINDOW)
    play = {"appid": 230410, "action": "play"}
    missing = session.run_async(INVOKE, "launch_game", play)
    check(not missing["ok"] and missing["error"]["code"] == "launcher_missing", f"no handler {missing}")
    invoked = subprocess.run([env["binary"], "invoke", "launch_game", '{"appid":230410,"action":"play"}'],
                             capture_output=True, timeout=60)
    check(invoked.returncode == 1, f"invoke status {invoked.returncode}")
    check(json.loads(invoked.stdout) == missing["error"], f"invoke {invoked.stdout!r} window {missing}")
    register_opener(env, "steam")
    launched = session.run_async(INVOKE, "launch_game", play)
    check(launched == {"ok": True, "value": {"handler": "steam"}}, f"registered {launched}")
    check(wait_for_opened(env, "steam://rungameid/230410"), f"opener got {read_opened(env)}")
    # The page's own opener operation goes the same way.
    opened = session.run_async("""
      const done = arguments[arguments.length - 1];
      fetch('/v1/shell/open_url', {method: 'POST', body: JSON.stringify({url: arguments[0]})})
        .then(async (r) => done([r.status, await r.json()]), (e) => done(String(e)));""",
                               "https://example.com/zf-open-url")
    check(opened == [200, None], f"open_url {opened}")
    check(wait_for_opened(env, "https://example.com/zf-open-url"), f"opener got {read_opened(env)}")


def test_blocked_picture(session, env):
    session.navigate(PAGE)
    session.wait_for("return document.readyState === 'complete';")
    before = Picture.requests
    result = session.run_async("""
      const done = arguments[arguments.length - 1];
      const result = {violations: [], loaded: false, errored: false, fetched: null};
      document.addEventListener('securitypolicyviolation', (e) => result.violations.push(e.violatedDirective));
      const img = new Image();
      img.onload = () => { result.loaded = true; };
      img.onerror = () => { result.errored = true; };
      img.src = arguments[0] + '/cover.png';
      fetch(arguments[0] + '/data.json').then(() => { result.fetched = 'ok'; }, () => { result.fetched = 'refused'; });
      setTimeout(() => done(result), 1500);""", env["picture_base"])
    check(not result["loaded"] and result["errored"], f"picture was not blocked: {result}")
    check(any(v.startswith("img-src") for v in result["violations"]), f"no img-src violation: {result}")
    check(result["fetched"] == "refused" and any(v.startswith("connect-src") for v in result["violations"]),
          f"connection not refused: {result}")
    check(Picture.requests == before, "the blocked host was contacted")


def test_cached_cover_through_the_page_scheme(session, env):
    session.navigate(PAGE)
    session.wait_for("return document.readyState === 'complete';")
    result = session.run_async("""
      const done = arguments[arguments.length - 1];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const load = (src) => new Promise((settle) => {
        const img = new Image();
        img.onload = () => settle({loaded: true, width: img.naturalWidth, height: img.naturalHeight});
        img.onerror = () => settle({loaded: false});
        img.src = src;
      });
      Promise.all([load('/covers/230410'), load('/covers/2519830'), load('/covers/..%2Fconfig')])
        .then((pictures) => done({pictures, violations}));""")
    cached, missing, escape = result["pictures"]
    check(cached == {"loaded": True, "width": 2, "height": 3}, f"cached cover: {result}")
    check(not missing["loaded"] and not escape["loaded"], f"missing covers: {result}")
    check(result["violations"] == [], f"policy violations: {result}")


def test_screenshot(session, env):
    session.navigate(PAGE)
    session.wait_for("return document.readyState === 'complete';")
    time.sleep(1.0)
    png = base64.b64decode(session.call("GET", "/screenshot"))
    check(png.startswith(b"\x89PNG") and len(png) > 2000, "screenshot")
    if env.get("shots"):
        with open(os.path.join(env["shots"], "webkitgtk-window.png"), "wb") as f:
            f.write(png)


def test_storage_survives_restart(session, env):
    session.navigate(PAGE)
    session.wait_for("return document.readyState === 'complete';")
    session.run("localStorage.setItem('zf-e2e-restart', 'kept-' + 42);")
    time.sleep(1.5)
    session.close()
    env["session"] = None
    second = Session(env["driver"], env["binary"])
    env["session"] = second
    second.navigate(PAGE)
    second.wait_for("return document.readyState === 'complete';")
    value = second.run("return localStorage.getItem('zf-e2e-restart');")
    check(value == "kept-42", f"local storage after restart: {value!r}")
    check(os.path.isdir(os.path.join(env["home"], ".local", "share", "com.zenfold.desktop")),
          "data folder named after the identifier")


def test_startup_failures(session, env):
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    # No folder can be named for the web view's storage: the configuration
    # cannot be built.
    no_home = subprocess.run([env["binary"]], env=dict(base, DISPLAY=os.environ["DISPLAY"]),
                             capture_output=True, timeout=60)
    check(no_home.returncode == 101, f"status {no_home.returncode}")
    check(b"configuration failed during creation" in no_home.stderr, no_home.stderr.decode(errors="replace"))
    # No display: the window cannot start.
    no_display = subprocess.run([env["binary"]], env=dict(base, HOME=env["home"]), capture_output=True, timeout=60)
    check(no_display.returncode == 1, f"status {no_display.returncode}")
    check(no_display.stderr.decode().startswith("Zenfold 桌面端启动失败: "), no_display.stderr.decode(errors="replace"))


TESTS = [
    test_startup_failures,
    test_window_size,
    test_page_from_embedded_files,
    test_window_marks_the_page,
    test_command_result,
    test_command_error,
    test_argument_text,
    test_unknown_command,
    # After the tests that load the page again and again, each load asking
    # for platforms against the hanging hosts: identical requests share one
    # run and abandoned ones are dropped, so the lane has a worker free.
    test_local_commands_do_not_wait_for_the_network,
    test_commands_answer_in_order,
    test_update_check_and_progress_route,
    test_update_progress_polled_in_order,
    test_native_dialogs,
    test_marks_reach_every_front,
    test_window_stays_on_its_origin,
    test_launch_through_the_system_opener,
    test_blocked_picture,
    test_cached_cover_through_the_page_scheme,
    test_screenshot,
    test_storage_survives_restart,
]


def install_recording_opener(env):
    """The desktop's default program for web links (and later for steam:) is a
    script that writes each address it gets into a file: what xdg-open runs
    is then known, and no browser starts. The desktop's own defaults (those
    of any other desktop the machine has) are not consulted."""
    home = env["home"]
    applications = os.path.join(home, ".local", "share", "applications")
    os.makedirs(applications, exist_ok=True)
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    env["opened"] = os.path.join(home, "opened.txt")
    recorder = os.path.join(home, "record-opened")
    with open(recorder, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >>"{env["opened"]}"\n')
    os.chmod(recorder, 0o755)
    with open(os.path.join(applications, "zf-test-opener.desktop"), "w", encoding="utf-8") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Zenfold test opener\nExec={recorder} %u\nNoDisplay=true\n")
    env["mimeapps"] = os.path.join(home, ".config", "mimeapps.list")
    with open(env["mimeapps"], "w", encoding="utf-8") as f:
        f.write("[Default Applications]\n")
    register_opener(env, "https")
    register_opener(env, "http")
    for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "BROWSER"):
        os.environ.pop(name, None)
    check(subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/steam"], capture_output=True,
                         text=True).stdout.strip() == "",
          "this machine registers a program for steam: links, so a missing one cannot be shown")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        print("0 passed, 1 failed")
        return 1
    binary = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    home = tempfile.mkdtemp(prefix="zf-webdriver-")
    processes = []
    picture_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Picture)
    threading.Thread(target=picture_server.serve_forever, daemon=True).start()
    passed = failed = 0
    env = {"binary": binary, "home": home, "shots": shots, "session": None,
           "picture_base": f"http://127.0.0.1:{picture_server.server_address[1]}"}
    try:
        package = b"#!/bin/sh\necho updated zenfold\n" + b"#" * 300000 + b"\n"
        release = ReleaseHost(home, package)
        env["package"], env["package_size"] = package, len(package)
        env["update_binary"] = os.path.join(home, "zenfold-copy")
        shutil.copy2(binary, env["update_binary"])
        os.environ.update(release.environment)
        silent = SilentServer()
        os.environ["ZF_NET_CONNECT_TO"] = ",".join(
            [release.environment["ZF_NET_CONNECT_TO"]] + [silent.connect_to(host) for host in hanging_hosts()])
        xvfb, display = start_xvfb()
        processes.append(xvfb)
        os.environ.update({
            "DISPLAY": display, "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "STEAM_ROOT": FIXTURE_ROOT, "LANG": "C.UTF-8", "NO_AT_BRIDGE": "1",
        })
        os.environ.pop("WAYLAND_DISPLAY", None)
        install_recording_opener(env)
        port = free_port()
        # The driver's output carries the program's own (its "[Zenfold]" lines,
        # or how it ended); a failure prints its tail.
        env["driver_log"] = os.path.join(home, "driver.log")
        driver_log = open(env["driver_log"], "wb")
        driver_process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"],
                                          stdout=driver_log, stderr=subprocess.STDOUT)
        processes.append(driver_process)
        wait_for_port(port)
        env["driver"] = Driver(port)
        only = os.environ.get("ZF_WEBDRIVER_ONLY")
        for test in TESTS:
            if only and only not in test.__name__:
                continue
            try:
                if env["session"] is None:
                    env["session"] = Session(env["driver"], binary)
                test(env["session"], env)
                passed += 1
                print(f"ok   {test.__name__}", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {test.__name__}", flush=True)
                traceback.print_exc()
                print_log_tail(env.get("driver_log"))
                if env["session"] is not None:
                    env["session"].close()
                    env["session"] = None
        if env["session"] is not None:
            env["session"].close()
    except Exception:
        traceback.print_exc()
        failed += 1
    finally:
        picture_server.shutdown()
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(home, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
