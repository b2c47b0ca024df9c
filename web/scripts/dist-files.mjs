// The page build's output set: exactly these forty files, by path pattern.
import { readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";

const fingerprint = "-[A-Za-z0-9_-]{8}";
const gameIds = [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660];
const subsets = ["cyrillic-ext", "cyrillic", "vietnamese", "latin-ext", "latin"];

// [description, pattern, how many files must match]
export const expectedKinds = [
  ["main page document", /^index\.html$/, 1],
  ["overlay page document", /^overlay\.html$/, 1],
  ["main and shared scripts", new RegExp(`^assets/index${fingerprint}\\.js$`), 2],
  ["voice module script", new RegExp(`^assets/Pilot${fingerprint}\\.js$`), 1],
  ["overlay script", new RegExp(`^assets/overlay${fingerprint}\\.js$`), 1],
  ["font-face and main style sheets", new RegExp(`^assets/index${fingerprint}\\.css$`), 2],
  ["voice module style sheet", new RegExp(`^assets/Pilot${fingerprint}\\.css$`), 1],
  ["overlay style sheet", new RegExp(`^assets/overlay${fingerprint}\\.css$`), 1],
  ...subsets.map((s) => [`font subset ${s}`, new RegExp(`^assets/nunito-${s}-wght-normal${fingerprint}\\.woff2$`), 1]),
  ["raster portraits", /^(anya|ilya|lera|max)\.webp$/, 4],
  ["vector portraits", /^(katya|sasha)\.svg$/, 2],
  ["game pictures", new RegExp(`^(${gameIds.join("|")})\\.webp$`), 14],
  ["emblem", /^heart\.svg$/, 1],
  ["smile picture", /^smile\.webp$/, 1],
  ["sounds", /^(lobby-enter|lobby-exit|incoming)\.wav$/, 3],
];

// Returns one line per problem; an empty list means the set is exactly right.
export function distProblems(paths) {
  const problems = [];
  const claimed = new Set();
  for (const [what, pattern, count] of expectedKinds) {
    const matches = paths.filter((p) => pattern.test(p));
    matches.forEach((p) => claimed.add(p));
    if (matches.length !== count) problems.push(`${what}: expected ${count}, found ${matches.length}`);
  }
  for (const p of paths) if (!claimed.has(p)) problems.push(`unexpected file: ${p}`);
  if (paths.length !== 40) problems.push(`expected 40 files, found ${paths.length}`);
  return problems;
}

export function listFiles(root, dir = root) {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? listFiles(root, full) : [relative(root, full).replaceAll("\\", "/")];
  });
}
