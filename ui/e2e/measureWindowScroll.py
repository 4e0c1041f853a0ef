#!/usr/bin/env python3
"""Measures the poster wall scrolling inside the desktop window itself
(WebKitGTK under Xvfb, driven through WebKitWebDriver): the wall is scrolled by
a fixed step on every animation frame for a few seconds while the frames are
counted. A measurement, not a test. Usage:

    measureWindowScroll.py ZENFOLD_BINARY STEAM_ROOT [seconds]

STEAM_ROOT is a generated machine's Steam folder (`zf-make-machine OUT` writes
OUT/steam/Steam). Cover pictures fail as on a machine without a way out.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "desktop", "tests", "webdriver"))

import window_webdriver as window  # noqa: E402

SCROLL = """
const [seconds, step, done] = arguments;
const scroller = document.querySelector('[data-testid=poster-scroll]');
const times = [];
let rows = 0;
function frame(now) {
  times.push(now);
  scroller.scrollTop += step;
  if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) scroller.scrollTop = 0;
  rows = Math.max(rows, scroller.querySelectorAll('[data-index]').length);
  if (now - times[0] < seconds * 1000) { requestAnimationFrame(frame); return; }
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  done({ frames: times.length, elapsed: now - times[0], median: gaps[gaps.length >> 1],
         p95: gaps[Math.floor(gaps.length * 0.95)], worst: gaps[gaps.length - 1], rows });
}
requestAnimationFrame(frame);
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 1
    binary, steam_root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    home = tempfile.mkdtemp(prefix="zf-window-scroll-")
    xvfb, display = window.start_xvfb()
    os.environ.update({"DISPLAY": display, "HOME": home, "STEAM_ROOT": steam_root, "LANG": "C.UTF-8",
                       "NO_AT_BRIDGE": "1", "XDG_DATA_HOME": os.path.join(home, "data"),
                       "XDG_CACHE_HOME": os.path.join(home, "cache")})
    port = window.free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    session = None
    try:
        window.wait_for_port(port)
        session = window.Session(window.Driver(port), binary)
        session.navigate(window.PAGE + "library")
        session.wait_for("return !!document.querySelector('[data-testid=poster-scroll] [data-index]');", timeout=120)
        result = session.run_async(SCROLL, seconds, 40, timeout=seconds + 60)
        fps = (result["frames"] - 1) / (result["elapsed"] / 1000)
        print(f"frames per second: {fps:.1f} over {result['elapsed'] / 1000:.1f} s, 40px per frame")
        print(f"frame time: median {result['median']:.1f} ms, 95th percentile {result['p95']:.1f} ms, "
              f"worst {result['worst']:.1f} ms")
        print(f"most rows in the document at once: {result['rows']}")
        return 0
    finally:
        if session is not None:
            session.close()
        driver.terminate()
        xvfb.terminate()


if __name__ == "__main__":
    sys.exit(main())
