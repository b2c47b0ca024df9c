// Runs a page module of ours inside the real program's engine: the module is bundled on the spot and
// evaluated in the main page of the program started under Xvfb, where its exports become `window.bench`.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { launch, openMainPage, startDisplay } from "../tests/e2e/harness.mjs";

const web = resolve(import.meta.dirname, "../web");
const require = createRequire(resolve(web, "package.json"));
const { build } = require("esbuild");

// The deployment values of config/settings.cmake, as the page build reads them.
function deployment() {
  const text = readFileSync(resolve(import.meta.dirname, "../config/settings.cmake"), "utf8");
  const value = (name) => new RegExp(`set\\(\\s*${name}\\s+"([^"]*)"`).exec(text)[1];
  return {
    makerSite: value("MORVAST_MAKER_SITE"),
    supportEmail: value("MORVAST_SUPPORT_EMAIL"),
    steamStoreHost: value("MORVAST_STEAM_STORE_HOST"),
    steamCommunityHost: value("MORVAST_STEAM_COMMUNITY_HOST"),
  };
}

export async function bundle(entry) {
  const result = await build({
    entryPoints: [resolve(web, entry)],
    bundle: true,
    // Entries outside web/ take the pages' packages too.
    nodePaths: [resolve(web, "node_modules")],
    write: false,
    format: "iife",
    globalName: "bench",
    target: "chrome102",
    jsx: "automatic",
    jsxImportSource: "preact",
    define: { __MORVAST_DEPLOYMENT__: JSON.stringify(deployment()) },
    logLevel: "warning",
  });
  return result.outputFiles[0].text;
}

export async function openEngine(program, entry) {
  const display = await startDisplay();
  const running = await launch(program, { display: display.display });
  const page = await openMainPage(running);
  await page.evaluate(`${await bundle(entry)}; window.bench = bench; true`);
  return {
    page,
    pid: running.child.pid,
    async close() {
      page.close();
      await running.stop();
      display.stop();
    },
  };
}
