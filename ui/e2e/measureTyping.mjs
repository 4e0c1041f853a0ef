// Measures typing into the wall's search over 20,000 games in headless
// Chromium: for every keystroke, the time from the key press to the frame
// that shows the typed text, and to the frame that shows the list filtered
// with it. A measurement, not a test: it prints the figures (median, 95th
// percentile, worst) and exits 0 when it could measure.
//
//   node ui/e2e/measureTyping.mjs [games] [rounds]
import { OFFLINE_RESOLVER_ARGS, launchBrowser, openPage, startMachine } from "./harness.mjs";

const games = Number(process.argv[2] ?? 20_000);
const rounds = Number(process.argv[3] ?? 3);
// A word typed, then taken back a letter at a time, then digits: each key
// narrows or widens the list as a user's typing does.
const KEYS = [..."generated", ...Array(9).fill("Backspace"), ..."1234", ...Array(4).fill("Backspace"), ..."zzz", ...Array(3).fill("Backspace")];
const PAUSE_MS = 150;

const machine = await startMachine({ generatedGames: games, platformEntries: 0 });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });
try {
  const page = await openPage(browser, machine, {
    viewport: { width: 1280, height: 800 },
    uncompressed: true,
    answerOutside: false,
  });
  await page.goto(machine.baseUrl + "/library");
  await page.getByTestId("poster-scroll").waitFor({ timeout: 60_000 });
  const search = page.getByRole("searchbox", { name: "搜索游戏名或 appid" });
  await search.focus();
  // Let the search texts be made (they are made in slices after the list arrives).
  await page.waitForTimeout(1500);

  await page.evaluate(() => {
    const input = document.querySelector('input[type="search"]');
    const wall = document.querySelector("[data-search]");
    const samples = [];
    window.__typing = samples;
    let pending = null;
    // After a commit, the next animation frame is the one that paints it.
    const frameAfter = (record, key) =>
      requestAnimationFrame((now) => {
        record[key] = now - record.pressed;
      });
    input.addEventListener(
      "keydown",
      (event) => {
        pending = { pressed: event.timeStamp, typed: null, filtered: null, value: null };
        samples.push(pending);
      },
      true,
    );
    input.addEventListener("input", () => {
      const record = pending;
      if (!record) return;
      record.value = input.value;
      // The typed text is committed with the input event's own render.
      queueMicrotask(() => frameAfter(record, "typed"));
    });
    new MutationObserver(() => {
      const record = pending;
      if (record && record.filtered === null && wall.dataset.search === record.value) frameAfter(record, "filtered");
    }).observe(wall, { attributes: true, attributeFilter: ["data-search"] });
  });

  for (let round = 0; round < rounds; round++) {
    for (const key of KEYS) {
      await page.keyboard.press(key);
      await page.waitForTimeout(PAUSE_MS);
    }
  }
  const samples = await page.evaluate(() => window.__typing);
  const figures = (key) => {
    const values = samples.map((sample) => sample[key]).filter((value) => typeof value === "number").sort((a, b) => a - b);
    const at = (share) => values[Math.min(values.length - 1, Math.floor(values.length * share))];
    return { count: values.length, median: at(0.5), p95: at(0.95), worst: values[values.length - 1] };
  };
  const print = (label, { count, median, p95, worst }) =>
    console.log(`${label}: median ${median.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, worst ${worst.toFixed(1)} ms (${count} keys)`);
  console.log(`games: ${games}`);
  print("key press to the frame showing the typed text", figures("typed"));
  print("key press to the frame showing the filtered wall", figures("filtered"));
} finally {
  await browser.close();
  await machine.stop();
}
