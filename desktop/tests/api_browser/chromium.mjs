// What the Chromium scripts of the local server share: Debian's Chromium
// driven by playwright-core (taken from the page's own node_modules), and the
// check that fails a test with a message.
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const require = createRequire(join(repo, "ui", "package.json"));
const { chromium } = require("playwright-core");

/** Headless Chromium ($ZF_CHROMIUM, else /usr/bin/chromium). */
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.ZF_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
  });
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
