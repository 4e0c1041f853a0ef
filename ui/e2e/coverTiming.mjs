// How long the poster wall takes until every card in view shows its cover.

/**
 * Waits until every card in view of the wall shows its picture or, with every
 * source failed, its gradient block. Returns the time since the navigation
 * started and how many cards show which.
 */
export async function settleVisibleCovers(page, { timeout = 60_000 } = {}) {
  const handle = await page.waitForFunction(
    () => {
      const scroll = document.querySelector("[data-testid=poster-scroll]");
      if (!scroll) return false;
      const box = scroll.getBoundingClientRect();
      const cards = [...scroll.querySelectorAll("[data-appid]")].filter((card) => {
        const rect = card.getBoundingClientRect();
        return rect.bottom > box.top && rect.top < box.bottom;
      });
      if (cards.length === 0) return false;
      let pictures = 0;
      let gradients = 0;
      for (const card of cards) {
        const image = card.querySelector("img");
        if (image && image.complete && image.naturalWidth > 0) pictures++;
        else if (!image && card.querySelector("div[role=img]")) gradients++;
        else return false;
      }
      return { ms: performance.now(), cards: cards.length, pictures, gradients };
    },
    null,
    { polling: "raf", timeout },
  );
  const settled = await handle.jsonValue();
  // A loaded picture may still be decoding (the covers decode asynchronously):
  // the time counts until every one in view can be painted, one frame later.
  settled.ms = await page.evaluate(async () => {
    const images = [...document.querySelectorAll("[data-testid=poster-scroll] img")];
    await Promise.all(images.map((image) => image.decode().catch(() => {})));
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return performance.now();
  });
  return settled;
}
