#!/usr/bin/env python3
"""The Settings and Platforms pages inside the desktop window, through
WebKitWebDriver: the updater's automatic check against a local release host,
and an export file imported through the native open-file dialog with real key
presses. Reuses the window harness of desktop/tests/webdriver (Xvfb, the
driver, the release host, the dialog typist). Usage:

    desktop_webdriver.py ZENFOLD_BINARY

Prints one line per test and ends with "N passed, N failed".
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "desktop", "tests", "webdriver"))

import window_webdriver as window  # noqa: E402

PAGE = window.PAGE


def text_of(session, selector):
    return session.run("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", selector)


def click_button(session, label):
    element = session.call("POST", "/element", {
        "using": "xpath", "value": f"//button[normalize-space(.)='{label}']"})
    session.call("POST", f"/element/{next(iter(element.values()))}/click", {})


def test_settings_automatic_check(session, env):
    # A fresh profile stores no channel: the pre-release build shows the
    # unstable channel, checks without a channel argument and finds the
    # release host's newer unstable version.
    session.navigate(PAGE + "settings")
    session.wait_for("return !!document.querySelector('[data-testid=update-version]');")
    session.wait_for("return document.querySelector('[data-testid=update-version]').textContent.includes('→');",
                     timeout=60)
    line = text_of(session, "[data-testid=update-version]")
    window.check(line.endswith("→ 0.2.0-unstable.1"), f"version line {line!r}")
    pressed = session.run("""
      return Array.from(document.querySelectorAll('button[aria-pressed=true]')).map((b) => b.textContent);""")
    window.check("预发布" in pressed, f"pressed buttons {pressed}")
    window.check(session.run("return localStorage.getItem('zf_update_channel');") is None, "channel was stored")
    window.check(session.run("""
      return Array.from(document.querySelectorAll('button')).some((b) => b.textContent === '安装 0.2.0-unstable.1');"""),
                 "no install button")

def test_platforms_import_through_dialog(session, env):
    export = os.path.join(env["home"], "epic-library.json")
    with open(export, "w", encoding="utf-8") as f:
        json.dump({"source": "epic-library-service", "games": [
            {"namespace": "ns1", "catalogItemId": "item1", "name": "Imported Epic Game"},
            {"namespace": "ns2", "catalogItemId": "item2", "name": "Second Epic Game"}]}, f)
    session.navigate(PAGE + "platforms")
    session.wait_for("return Array.from(document.querySelectorAll('button')).some((b) => b.textContent === '导入平台库');")
    typist = window.answer_dialog("选择平台库导出文件", "Return", text=export)
    click_button(session, "导入平台库")
    typist.wait(timeout=60)
    session.wait_for("return document.body.textContent.includes('Imported Epic Game');", timeout=60)
    window.check(session.run("return document.body.textContent.includes('Second Epic Game');"), "second entry missing")
    counters = text_of(session, "[aria-label=按平台筛选]")
    window.check(counters is not None and "Epic 2" in counters, f"counters {counters!r}")


def main():
    window.TESTS = [test_settings_automatic_check, test_platforms_import_through_dialog]
    return window.main()


if __name__ == "__main__":
    sys.exit(main())
