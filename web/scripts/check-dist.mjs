// Fails the page build when dist/ is not exactly the forty files the program embeds, or when the
// documents or the font-face sheet are not as the pages need them.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { distProblems, listFiles } from "./dist-files.mjs";
import { documentProblems, fontSheetProblems } from "./page-checks.mjs";

const dist = process.env.MORVAST_DIST_DIR ?? fileURLToPath(new URL("../dist/", import.meta.url));
const problems = distProblems(listFiles(dist));
if (problems.length === 0) {
  const read = (path) => readFileSync(join(dist, path), "utf8");
  const main = documentProblems(read("index.html"), {
    title: "MORVAST",
    icon: "/heart.svg",
    script: /^\/assets\/index-/,
    sheet: /^\/assets\/index-/,
  });
  const overlay = documentProblems(read("overlay.html"), {
    title: "MORVAST · Оверлей",
    script: /^\/assets\/overlay-/,
    sheet: /^\/assets\/overlay-/,
  });
  problems.push(...main.problems.map((p) => `index.html: ${p}`), ...overlay.problems.map((p) => `overlay.html: ${p}`));
  if (main.paths[1] !== overlay.paths[1] || main.paths[2] !== overlay.paths[2]) {
    problems.push("the pages do not share one shared script and one font-face sheet");
  }
  if (main.paths[2]) problems.push(...fontSheetProblems(read(main.paths[2].slice(1))).map((p) => `font-face sheet: ${p}`));
}
if (problems.length > 0) {
  console.error(`dist/ is not the embedded set:\n  ${problems.join("\n  ")}`);
  process.exit(1);
}
