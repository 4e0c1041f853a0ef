// Measures how smoothly the poster wall scrolls through 20,000 games in
// headless Chromium: the wall is scrolled by a fixed step on every animation
// frame for a few seconds while the frames are counted. A measurement, not a
// test: it prints the figures and always exits 0 when it could measure.
//
//   node ui/e2e/measureScroll.mjs [games] [seconds] [no-covers]
// Every game has a cover in the Steam client's cache (a few of the demo
// machine's pictures, linked many times), as on a real machine; "no-covers"
// leaves the cache empty, so every card ends on its gradient.
import { OFFLINE_RESOLVER_ARGS, demoCoverPictures, launchBrowser, openPage, startMachine } from "./harness.mjs";

const games = Number(process.argv[2] ?? 20_000);
const seconds = Number(process.argv[3] ?? 5);
const STEP_PX = 40;

const coverPictures = process.argv[4] === "no-covers" ? [] : demoCoverPictures();
const machine = await startMachine({ generatedGames: games, platformEntries: 0, coverPictures });
// Cover pictures fail as they would offline, inside the browser.
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });
try {
  const page = await openPage(browser, machine, {
    viewport: { width: 1280, height: 800 },
    uncompressed: true,
    answerOutside: false,
  });
  await page.goto(machine.baseUrl + "/library");
  await page.getByTestId("poster-scroll").waitFor({ timeout: 60_000 });
  // Main-thread time per frame, from the browser's own counters: unlike the
  // frame rate it says little about how busy the rest of the machine is.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const metrics = async () =>
    Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map(({ name, value }) => [name, value]));
  const before = await metrics();
  const result = await page.evaluate(
    ({ durationMs, step }) =>
      new Promise((resolve) => {
        const scroller = document.querySelector("[data-testid=poster-scroll]");
        const frameTimes = [];
        let maxRows = 0;
        let start = 0;
        function frame(now) {
          if (start === 0) start = now;
          frameTimes.push(now);
          scroller.scrollTop += step;
          if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) scroller.scrollTop = 0;
          maxRows = Math.max(maxRows, scroller.querySelectorAll("[data-index]").length);
          if (now - start < durationMs) requestAnimationFrame(frame);
          else {
            const gaps = frameTimes.slice(1).map((t, i) => t - frameTimes[i]);
            gaps.sort((a, b) => a - b);
            resolve({
              frames: frameTimes.length,
              elapsedMs: now - start,
              medianFrameMs: gaps[Math.floor(gaps.length / 2)],
              p95FrameMs: gaps[Math.floor(gaps.length * 0.95)],
              worstFrameMs: gaps[gaps.length - 1],
              maxRowsInDocument: maxRows,
              scrolledPx: frameTimes.length * step,
            });
          }
        }
        requestAnimationFrame(frame);
      }),
    { durationMs: seconds * 1000, step: STEP_PX },
  );
  const after = await metrics();
  const perFrame = (name) => (((after[name] - before[name]) * 1000) / result.frames).toFixed(2);
  const fps = (result.frames - 1) / (result.elapsedMs / 1000);
  console.log(`games: ${games}`);
  console.log(`frames per second: ${fps.toFixed(1)} over ${(result.elapsedMs / 1000).toFixed(1)} s, ${STEP_PX}px per frame`);
  console.log(
    `frame time: median ${result.medianFrameMs.toFixed(1)} ms, 95th percentile ${result.p95FrameMs.toFixed(1)} ms, worst ${result.worstFrameMs.toFixed(1)} ms`,
  );
  console.log(`most rows in the document at once: ${result.maxRowsInDocument}`);
  console.log(
    `main thread per frame: tasks ${perFrame("TaskDuration")} ms, script ${perFrame("ScriptDuration")} ms, layout ${perFrame("LayoutDuration")} ms, style ${perFrame("RecalcStyleDuration")} ms`,
  );
} finally {
  await browser.close();
  await machine.stop();
}
