// The page's import boundaries, as a lint rule (zf/boundaries). The folders
// under src/ form layers; a file may import only from its own layer or from
// those it stands on:
//   api/       the command list, client, transport, hooks, types: nothing of ours above it
//   shared/    helpers several pages use: api/
//   app/       the app shell (layout, widgets, settings store, routes): api/, shared/,
//              and pages/ and features/ only from its route table (routes.tsx)
//   features/  parts several pages show: api/, shared/, app/, never another feature
//   pages/     one folder per page: api/, shared/, app/, features/, never another page
//   test/      the tests' helpers: anything; imported only by test files
// Imports cross folders through the "@/" alias, never through "../", so that
// every crossing names its target folder.
import path from "node:path";

const LAYERS = ["api", "shared", "app", "features", "pages", "test"];

// What each layer may import besides itself.
const ALLOWED = {
  api: [],
  shared: ["api"],
  app: ["api", "shared"],
  features: ["api", "shared", "app"],
  pages: ["api", "shared", "app", "features"],
  test: LAYERS,
};

/** The layer and unit (a page or feature folder) of a path relative to src/. */
function placeOf(relative) {
  const parts = relative.split("/");
  const layer = LAYERS.includes(parts[0]) ? parts[0] : null;
  const unit = (layer === "pages" || layer === "features") && parts.length > 2 ? `${parts[0]}/${parts[1]}` : layer;
  return { layer, unit };
}

const isTestFile = (relative) => /\.test\.tsx?$/.test(relative) || relative.startsWith("test/");

/**
 * Why `source`, imported by the file at `importer` (relative to src/), breaks
 * a boundary; null when it does not.
 */
export function boundaryViolation(importer, source) {
  if (source.startsWith("../")) return `"${source}" climbs out of its folder: import through "@/" instead`;
  let target;
  if (source.startsWith("@/")) target = source.slice(2);
  else if (source.startsWith("./")) target = path.posix.normalize(path.posix.join(path.posix.dirname(importer), source));
  else return null;
  const from = placeOf(importer);
  const to = placeOf(target);
  if (from.layer === null || to.layer === null) return null;
  if (to.layer === "test") return isTestFile(importer) ? null : `only tests import the tests' helpers (${source})`;
  if (from.unit === to.unit || isTestFile(importer) && from.layer === to.layer && to.layer !== "pages" && to.layer !== "features") return null;
  if (from.layer === to.layer) {
    if (from.layer === "pages") return `a page never imports another page (${source}): move what both use to features/ or shared/`;
    if (from.layer === "features") return `a feature never imports another feature (${source})`;
    return null;
  }
  if (from.layer === "app" && (to.layer === "pages" || to.layer === "features") && importer === "app/routes.tsx") return null;
  if (from.layer === "app" && (to.layer === "pages" || to.layer === "features") && isTestFile(importer)) return null;
  if (ALLOWED[from.layer].includes(to.layer)) return null;
  return `${from.layer}/ does not import from ${to.layer}/ (${source})`;
}

const rule = {
  meta: { type: "problem", docs: { description: "The page's folders import only along their layers." }, schema: [] },
  create(context) {
    const srcDir = path.join(context.cwd ?? process.cwd(), "src");
    const relative = path.relative(srcDir, context.filename).split(path.sep).join("/");
    if (relative.startsWith("..")) return {};
    const check = (node) => {
      if (!node.source || typeof node.source.value !== "string") return;
      const reason = boundaryViolation(relative, node.source.value);
      if (reason) context.report({ node: node.source, message: reason });
    };
    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export default { meta: { name: "zf" }, rules: { boundaries: rule } };
