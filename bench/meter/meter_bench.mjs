// The voice-activity meter in Chromium (not a test): an oscillator gated on and off into the meter gives
// the time to speaking and to silence; a tick (the two analyser reads and the meter's arithmetic) is timed
// beside the two reads alone in the same run.
//   node meter_bench.mjs        (MORVAST_CHROMIUM names the browser; default: chromium on the PATH)
import { execFileSync } from "node:child_process";
import { readFileSync, existsSync, statSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const web = resolve(here, "../../web");
const fromWeb = createRequire(join(web, "package.json"));
const { build } = await import(fromWeb.resolve("vite"));
const { chromium } = fromWeb("playwright-core");

const out = mkdtempSync(join(tmpdir(), "morvast-meter-bench-"));
await build({
  root: here,
  configFile: false,
  logLevel: "warn",
  base: "./",
  build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(here, "meter.html") } },
});

const types = { ".html": "text/html", ".js": "text/javascript" };
const server = createServer((request, response) => {
  const path = new URL(request.url ?? "/", "http://localhost").pathname;
  const file = normalize(join(out, path));
  if (!file.startsWith(out + sep) || !existsSync(file) || !statSync(file).isFile()) return response.writeHead(404).end();
  response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" }).end(readFileSync(file));
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));

const executablePath =
  process.env.MORVAST_CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({
  executablePath,
  headless: true,
  args: ["--headless", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/meter.html`);
  await page.waitForFunction(() => "bench" in window);
  const gated = await page.evaluate(() => window.bench.gated(15));
  const cost = await page.evaluate(() => window.bench.tickCost(2000));
  const ratio = cost.tickUs / cost.readsUs;
  const row = (name, value, target, ok) => console.log(`${name.padEnd(34)} ${value.padStart(12)}   target ${target}  ${ok ? "ok" : "MISSED"}`);
  row("time to speaking, median", `${gated.on.toFixed(0)} ms`, "≤ 110 ms", gated.on <= 110);
  row("time to silence, median", `${gated.off.toFixed(0)} ms`, "≤ 260 ms", gated.off <= 260);
  console.log(`  (slowest: on ${gated.onMax.toFixed(0)} ms, off ${gated.offMax.toFixed(0)} ms over 15 rounds)`);
  row("tick ÷ two analyser reads", `${ratio.toFixed(2)}×`, "≤ 1.5×", ratio <= 1.5);
  console.log(`  (tick ${cost.tickUs.toFixed(1)} µs, reads alone ${cost.readsUs.toFixed(1)} µs, the meter's arithmetic alone ${cost.arithmeticUs.toFixed(1)} µs)`);
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
