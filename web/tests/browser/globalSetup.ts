// Names the page build the browser tests serve: the one MORVAST_DIST_DIR points at (the native
// build's), else a fresh build of the current sources, so a plain run never tests stale pages.
import { join, resolve } from "node:path";
import type { TestProject } from "vitest/node";
import { OUTPUT, buildInto } from "./pageBuild";

export default async function setup(project: TestProject): Promise<void> {
  const given = process.env.MORVAST_DIST_DIR;
  project.provide("distDir", given ? resolve(given) : await buildInto(join(OUTPUT, "dist")));
}
