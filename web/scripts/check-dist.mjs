// Fails the page build when dist/ is not exactly the forty files the program embeds.
import { fileURLToPath } from "node:url";
import { distProblems, listFiles } from "./dist-files.mjs";

const dist = process.env.MORVAST_DIST_DIR ?? fileURLToPath(new URL("../dist/", import.meta.url));
const problems = distProblems(listFiles(dist));
if (problems.length > 0) {
  console.error(`dist/ is not the embedded set:\n  ${problems.join("\n  ")}`);
  process.exit(1);
}
