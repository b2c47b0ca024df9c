// Plain sizes of the built main script, shared script and main style sheet beside the reference
// build's, and the size of the whole set once Brotli-compressed as the program stores it.
//   node page_sizes.mjs [dist folder]   (default: $MORVAST_DIST_DIR, else web/dist)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const dist = resolve(
  process.argv[2] ?? process.env.MORVAST_DIST_DIR ?? fileURLToPath(new URL("../../web/dist/", import.meta.url)),
);
const page = readFileSync(join(dist, "index.html"), "utf8");
const attribute = (pattern) => {
  const match = page.match(pattern);
  if (!match) throw new Error(`index.html: no match for ${pattern}`);
  return match[1];
};
const sheets = [...page.matchAll(/<link rel="stylesheet" crossorigin href="([^"]+)"/g)].map((m) => m[1]);

const rows = [
  ["main script", attribute(/<script type="module" crossorigin src="([^"]+)"/), 200_121],
  ["shared script", attribute(/<link rel="modulepreload" crossorigin href="([^"]+)"/), 225_671],
  ["main style sheet", sheets.at(-1), 70_405],
];
const sharedTarget = 40 * 1024;

const files = (dir) =>
  readdirSync(dir).flatMap((name) => (statSync(join(dir, name)).isDirectory() ? files(join(dir, name)) : [join(dir, name)]));
let plainTotal = 0;
let packedTotal = 0;
for (const file of files(dist)) {
  const bytes = readFileSync(file);
  plainTotal += bytes.length;
  packedTotal += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}

console.log(`page sizes of ${dist}`);
console.log("file              built bytes   reference   built/reference");
for (const [what, path, reference] of rows) {
  const size = statSync(join(dist, path)).size;
  console.log(`${what.padEnd(17)} ${String(size).padStart(11)} ${String(reference).padStart(11)}   ${(size / reference).toFixed(3)}`);
}
const shared = statSync(join(dist, rows[1][1])).size;
console.log(`shared script target <= ${sharedTarget} bytes: ${shared <= sharedTarget ? "met" : "NOT met"} (${shared})`);
console.log(`whole set: ${plainTotal} bytes plain, ${packedTotal} bytes packed (reference about 2.0 MB and 0.94 MB)`);
