// Lays out a Steam root and an assets folder for the end-to-end runs: the
// checked-in client files under fixtures/steam, plus what has to name the
// folder it lives in (the library-folder list) and any number of generated
// games for the long poster wall.
import { copyFileSync, cpSync, mkdirSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const FIXTURE_DIR = fileURLToPath(new URL("./fixtures/steam", import.meta.url));

/** Appids the generated games use: far above any real fixture appid. */
export const GENERATED_APPID_BASE = 5_000_000;

function manifest(appid, name, sizeOnDisk) {
  return `"AppState"\n{\n\t"appid"\t\t"${appid}"\n\t"name"\t\t"${name}"\n\t"StateFlags"\t\t"4"\n\t"installdir"\t\t"${name}"\n\t"SizeOnDisk"\t\t"${sizeOnDisk}"\n}\n`;
}

/**
 * Copies the fixture into `root`, adds `generatedGames` manifests named
 * "Generated Game N" and writes the library-folder list that points at it.
 */
export function createSteamRoot(root, { generatedGames = 0, coverPictures = [] } = {}) {
  cpSync(FIXTURE_DIR, root, { recursive: true });
  const steamapps = join(root, "steamapps");
  // With `coverPictures`, every generated game gets a cover in the client's
  // cache: links to a few shared pictures, as the cover index follows links
  // that stay inside the cache.
  const cache = join(root, "appcache", "librarycache");
  const shared = coverPictures.map((picture, index) => {
    mkdirSync(join(cache, "shared"), { recursive: true });
    const name = `picture-${index}.jpg`;
    copyFileSync(picture, join(cache, "shared", name));
    return join("shared", name);
  });
  for (let i = 0; i < generatedGames; i++) {
    const appid = GENERATED_APPID_BASE + i;
    writeFileSync(join(steamapps, `appmanifest_${appid}.acf`), manifest(appid, `Generated Game ${i}`, 1_048_576 * (i % 900 + 1)));
    if (shared.length > 0) symlinkSync(shared[i % shared.length], join(cache, `${appid}_library_600x900.jpg`));
  }
  const appids = readdirSync(steamapps)
    .map((file) => /^appmanifest_(\d+)\.acf$/.exec(file)?.[1])
    .filter(Boolean);
  const apps = appids.map((appid) => `\t\t\t"${appid}"\t\t"1000"`).join("\n");
  const folders = `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${root.replaceAll("\\", "/")}"\n\t\t"apps"\n\t\t{\n${apps}\n\t\t}\n\t}\n}\n`;
  writeFileSync(join(root, "config", "libraryfolders.vdf"), folders);
  return root;
}

/**
 * An assets folder whose Xbox catalogue lists `count` entries. A few titles
 * equal games of the fixture library so that the Steam match shows.
 */
export function createAssetsDir(dir, { count = 100 } = {}) {
  mkdirSync(dir, { recursive: true });
  const matched = ["Oxygen Not Included", "Graveyard Keeper", "7 Days to Die"];
  const items = Array.from({ length: count }, (_, i) => ({
    id: `9N${String(i).padStart(6, "0")}`,
    t: i < matched.length ? matched[i] : `Catalogue Title ${i}`,
    e: "",
    cv: "",
    cvl: "",
  }));
  writeFileSync(join(dir, "xbox-index.json"), JSON.stringify({ items }));
  return dir;
}
