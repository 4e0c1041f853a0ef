// Time until every card in view of the offline demo wall shows its cover:
//   node ui/e2e/measureCovers.mjs [runs]
// "local" is the wall as built; "remote only" refuses the local cover route,
// as the wall behaved before it had one: every card then walks the remote
// candidates, which fail offline, and ends on its gradient.
import { settleVisibleCovers } from "./coverTiming.mjs";
import { launchBrowser, OFFLINE_RESOLVER_ARGS, openPage, startMachine } from "./harness.mjs";

const runs = Number(process.argv[2] || 5);
const machine = await startMachine({ demo: true });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });

async function measure(remoteOnly) {
  const results = [];
  for (let run = 0; run < runs; run++) {
    const page = await openPage(browser, machine, { answerOutside: false });
    if (remoteOnly) await page.route("**/covers/**", (route) => route.abort());
    await page.goto(machine.baseUrl + "/library");
    results.push(await settleVisibleCovers(page));
    await page.context().close();
  }
  const times = results.map((result) => result.ms).sort((a, b) => a - b);
  const last = results[results.length - 1];
  return {
    medianMs: Math.round(times[Math.floor(times.length / 2)]),
    minMs: Math.round(times[0]),
    maxMs: Math.round(times[times.length - 1]),
    cards: last.cards,
    pictures: last.pictures,
    gradients: last.gradients,
  };
}

try {
  console.log("local:", JSON.stringify(await measure(false)));
  console.log("remote only:", JSON.stringify(await measure(true)));
} finally {
  await browser.close();
  await machine.stop();
}
