// What the Chromium scripts of the local server share: Debian's Chromium
// driven by playwright-core (taken from the page's own node_modules), the
// check that fails a test with a message, and the loop that runs the cases.
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const require = createRequire(join(repo, "ui", "package.json"));
const { chromium } = require("playwright-core");

const launchOptions = () => ({
  executablePath: process.env.ZF_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});

/** Headless Chromium ($ZF_CHROMIUM, else /usr/bin/chromium). */
export function launchChromium() {
  return chromium.launch(launchOptions());
}

/** The same with a profile kept in `folder`, as a user's browser keeps one. */
export function launchChromiumProfile(folder) {
  return chromium.launchPersistentContext(folder, { ...launchOptions(), viewport: { width: 1280, height: 820 } });
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

/**
 * Runs every case of `tests` in turn with what `prepare()` gives it, then
 * `tidy(given)`, printing "ok" or "FAIL" per case; gives back the counts.
 * ZF_ONLY=TEXT runs only the cases whose name contains TEXT.
 */
export async function runCases(tests, prepare, tidy) {
  let passed = 0;
  let failed = 0;
  for (const [name, test] of Object.entries(tests)) {
    if (process.env.ZF_ONLY && !name.includes(process.env.ZF_ONLY)) continue;
    const given = await prepare();
    try {
      await test(given);
      passed++;
      console.log(`ok   ${name}`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}: ${error?.stack ?? error}`);
    } finally {
      await tidy(given);
    }
  }
  return { passed, failed };
}

/**
 * A whole script of cases in one Chromium: `setUp(browser)` may start what
 * the cases share, `prepare(browser)` and `tidy(given)` go round each case,
 * `tearDown()` runs whatever happened. Prints the closing count and ends the
 * process with it; a failing set-up counts as one failure.
 */
export async function runScript({ tests, setUp = async () => {}, prepare, tidy, tearDown = async () => {} }) {
  let passed = 0;
  let failed = 0;
  let browser;
  try {
    browser = await launchChromium();
    await setUp(browser);
    const counts = await runCases(tests, () => prepare(browser), tidy);
    passed += counts.passed;
    failed += counts.failed;
  } catch (error) {
    failed++;
    console.log(`FAIL setup: ${error?.stack ?? error}`);
  } finally {
    await browser?.close();
    await tearDown();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
