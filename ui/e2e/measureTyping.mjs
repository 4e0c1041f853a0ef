// Measures typing into the wall's search over 20,000 games in headless
// Chromium, from the browser's own performance trace: for every keystroke,
// the time from the key press to the committed frame (the main thread has
// handed the frame to the compositor) that shows the typed text, and to the
// committed frame that shows the wall filtered with it; the typed text's
// frame is also given as presented on screen. A measurement, not a test: it
// prints the figures (median, 95th percentile, worst) and the machine's load,
// and exits 0 when it could measure.
//
//   node ui/e2e/measureTyping.mjs [games] [rounds] [--trace FILE] [--filter QUERY]
//
// --filter opens the wall with those filters set, as the address holds them
// ("zh=1&genre=动作": Simplified Chinese and a genre); the generated games
// carry facts that every filter finds some of.
// --trace keeps the Chromium trace, and the page's record of each key in
// FILE.keys.json (open the trace in the browser's performance
// panel to see where a keystroke's time goes). On a busy machine, run it on a
// set of quiet cores (`taskset -c 8-11 node ...`; Chromium inherits it).
import { writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { OFFLINE_RESOLVER_ARGS, launchBrowser, openPage, startMachine } from "./harness.mjs";

const args = process.argv.slice(2);
/** The value after `flag`, or null; the flag and its value leave `args`. */
function option(flag) {
  const at = args.indexOf(flag);
  if (at === -1) return null;
  const [, value] = args.splice(at, 2);
  return value ?? null;
}
const tracePath = option("--trace");
const filter = option("--filter");
const positional = args;
const games = Number(positional[0] ?? 20_000);
const rounds = Number(positional[1] ?? 3);

// A word typed, then taken back a letter at a time, then digits, then Chinese
// and pinyin: each key narrows or widens the list as a user's typing does.
const KEYS = [
  ..."generated", ...Array(9).fill("Backspace"),
  ..."1234", ...Array(4).fill("Backspace"),
  ..."aierdeng", ...Array(8).fill("Backspace"),
  ..."zzz", ...Array(3).fill("Backspace"),
];
// The pause after each key varies (a fixed one would meet the display's
// frames at the same point every time): 120 to 200 ms, the same sequence on
// every run.
let seed = 12345;
function nextPause() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return 120 + (seed % 81);
}

const TRACE_CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink.user_timing", "cc", "benchmark", "input", "latencyInfo"];

function figures(values) {
  const sorted = values.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
  return { count: sorted.length, median: at(0.5), p95: at(0.95), worst: sorted[sorted.length - 1] };
}

function print(label, { count, median, p95, worst }) {
  if (count === 0) {
    console.log(`${label}: not measured`);
    return;
  }
  console.log(`${label}: median ${median.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, worst ${worst.toFixed(1)} ms (${count} keys)`);
}

/**
 * Per keystroke, from the trace: the keydown's Event Timing record (its
 * press time, the end of the commit of the next frame after its handlers,
 * and the presentation of that frame), and the end of the first main-thread
 * frame after the wall changed for that key (its commit, or the
 * frame's finding that nothing needs drawing). `marks` are the page's records
 * of when the wall changed, in the page's clock; the trace's "zf-align" mark
 * ties the two clocks together.
 */
function analyse(trace, marks) {
  const events = trace.traceEvents ?? trace;
  const align = events.find((event) => event.name === "zf-align");
  if (align === undefined) throw new Error("the trace lacks the page's alignment mark");
  const offset = align.ts / 1000 - (align.args?.data?.startTime ?? marks.alignedAt);
  const keydowns = events
    .filter((event) => event.name === "EventTiming" && event.ph === "b" && event.args?.data?.type === "keydown")
    .map((event) => event.args.data);
  const frames = events
    .filter((event) => event.name === "ProxyMain::BeginMainFrame" && event.ph === "X" && event.pid === align.pid && event.tid === align.tid)
    .map((event) => ({ start: event.ts / 1000 - offset, end: (event.ts + event.dur) / 1000 - offset }))
    .sort((a, b) => a.start - b.start);
  const echo = [];
  const echoShown = [];
  const wall = [];
  for (const record of marks.keys) {
    const timing = keydowns.find((entry) => Math.abs(entry.timeStamp - record.pressed) < 0.5);
    if (timing !== undefined && timing.commitFinishTime > 0) {
      echo.push(timing.commitFinishTime - timing.timeStamp);
      echoShown.push(timing.duration);
    }
    if (record.wallAt !== null) {
      // Frames and tasks take turns on the main thread: the first frame
      // ending after the change is the first one after it (the page's clock
      // is coarse, so a frame's start may read as just before the change).
      const frame = frames.find((candidate) => candidate.end > record.wallAt);
      if (frame !== undefined) wall.push(frame.end - record.pressed);
    }
  }
  return { echo, echoShown, wall };
}

const loadBefore = loadavg();
const machine = await startMachine({ generatedGames: games, platformEntries: 0 });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });
try {
  const page = await openPage(browser, machine, {
    viewport: { width: 1280, height: 800 },
    uncompressed: true,
    answerOutside: false,
  });
  await page.goto(`${machine.baseUrl}/library${filter ? `?${new URLSearchParams(filter)}` : ""}`);
  await page.getByTestId("poster-scroll").waitFor({ timeout: 60_000 });
  const shownBefore = await page.getByTestId("wall-count").textContent();
  const search = page.getByRole("searchbox", { name: "搜索游戏名或 appid" });
  await search.focus();
  // Let the search index be made (it is built in slices after the list arrives).
  await page.waitForTimeout(1500);

  await page.evaluate(() => {
    const input = document.querySelector('input[type="search"]');
    const wall = document.querySelector("[data-search]");
    const marks = { alignedAt: 0, keys: [] };
    window.__typing = marks;
    let pending = null;
    input.addEventListener(
      "keydown",
      (event) => {
        pending = { pressed: event.timeStamp, value: null, wallAt: null };
        marks.keys.push(pending);
      },
      true,
    );
    input.addEventListener("input", () => {
      if (pending) pending.value = input.value.trim();
    });
    // The wall writes the search its list was filtered with into
    // data-search; the observer sees the change right after React commits
    // it, and asks for a frame, so that one follows even when nothing
    // visible changed (every game still matches).
    new MutationObserver(() => {
      const record = pending;
      if (record && record.wallAt === null && wall.dataset.search === record.value) {
        record.wallAt = performance.now();
        requestAnimationFrame(() => {});
      }
    }).observe(wall, { attributes: true, attributeFilter: ["data-search"] });
  });

  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  await page.evaluate(() => {
    window.__typing.alignedAt = performance.now();
    performance.mark("zf-align");
  });
  for (let round = 0; round < rounds; round++) {
    for (const key of KEYS) {
      await page.keyboard.press(key);
      await page.waitForTimeout(nextPause());
    }
  }
  const trace = await browser.stopTracing();
  const marks = await page.evaluate(() => window.__typing);
  if (tracePath) {
    writeFileSync(tracePath, trace);
    writeFileSync(`${tracePath}.keys.json`, JSON.stringify(marks));
  }
  const { echo, echoShown, wall } = analyse(JSON.parse(trace.toString("utf8")), marks);
  const loadAfter = loadavg();

  console.log(`games: ${games}; ${cpus().length} cores; load average ${loadBefore[0].toFixed(1)} before, ${loadAfter[0].toFixed(1)} after`);
  console.log(`filter: ${filter ?? "none"}; the wall showed ${shownBefore} before typing`);
  print("key press to the committed frame showing the typed text", figures(echo));
  print("key press to that frame presented", figures(echoShown));
  print("key press to the committed frame showing the filtered wall", figures(wall));
} finally {
  await browser.close();
  await machine.stop();
}
