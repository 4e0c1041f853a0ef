// Checks a built page folder against what the shell serves: exactly
// index.html, one page script, the browser mode's presence worker (started by
// the page script, not by index.html) and one style sheet under assets/, and
// no inline script (the window's content security policy forbids them).
// Usage: node scripts/check-dist.mjs [dist folder]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";

const root = process.argv[2] ?? "dist";
const problems = [];

function walk(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? walk(path) : [relative(root, path).split("\\").join("/")];
  });
}

const files = walk(root).sort();
const workers = files.filter((f) => /^assets\/presenceWorker-[^/]+\.js$/.test(f));
const scripts = files.filter((f) => /^assets\/[^/]+\.js$/.test(f) && !workers.includes(f));
const styles = files.filter((f) => /^assets\/[^/]+\.css$/.test(f));
if (!files.includes("index.html")) problems.push("index.html is missing");
if (scripts.length !== 1) problems.push(`expected one script, found ${scripts.length}`);
if (styles.length !== 1) problems.push(`expected one style sheet, found ${styles.length}`);
if (workers.length !== 1) problems.push(`expected one presence worker, found ${workers.length}`);
const others = files.filter(
  (f) => f !== "index.html" && !scripts.includes(f) && !styles.includes(f) && !workers.includes(f),
);
if (others.length > 0) problems.push(`unexpected files: ${others.join(", ")}`);

if (files.includes("index.html")) {
  const html = readFileSync(join(root, "index.html"), "utf8");
  for (const tag of html.match(/<script\b[^>]*>[\s\S]*?<\/script>/gi) ?? []) {
    const opening = tag.slice(0, tag.indexOf(">") + 1);
    const body = tag.slice(opening.length, tag.length - "</script>".length);
    if (!/\ssrc=/.test(opening) || body.trim() !== "") problems.push(`inline script: ${tag.slice(0, 80)}`);
  }
  if (/\son[a-z]+\s*=/i.test(html)) problems.push("inline event handler attribute");
  if (!/<html lang="zh-CN">/.test(html)) problems.push('document language is not "zh-CN"');
  if (!/<meta name="color-scheme" content="dark light"/.test(html)) problems.push("colour-scheme hint missing");
  if (!html.includes("<title>Zenfold · 禅叠馆</title>")) problems.push("title missing");
  if (!/<div id="root"><\/div>/.test(html)) problems.push("empty root element missing");
  for (const asset of [...scripts, ...styles]) {
    if (!html.includes(`/${asset}`)) problems.push(`index.html does not load ${asset}`);
  }
}
for (const worker of workers) {
  const name = worker.slice("assets/".length);
  if (!scripts.some((script) => readFileSync(join(root, script), "utf8").includes(name))) {
    problems.push(`no page script starts ${worker}`);
  }
}

if (problems.length > 0) {
  for (const problem of problems) console.error(`dist: ${problem}`);
  process.exit(1);
}
console.log(`dist: ${files.join(", ")}`);
