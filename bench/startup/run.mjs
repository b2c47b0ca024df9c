// Cold start to the main page's first paint, and the memory of all processes once the page is
// idle, for the program and for a bare Qt WebEngine window, alternating runs in one session.
// Usage: node --experimental-websocket run.mjs <program> <bare-window> [runs]
import { startDisplay, launch } from "../../tests/e2e/harness.mjs";
import { pageTargets, PageSession, waitFor } from "../../tests/e2e/cdp.mjs";
import { pssKiB } from "../pss.mjs";

const [program, bare, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 10);
const IDLE_MS = 2000;

async function measure(executable, display) {
  const started = Date.now();
  const run = await launch(executable, { display, waitForPage: false });
  try {
    const target = await waitFor(async () => (await pageTargets(run.port))[0], { timeout: 60000, interval: 20, what: "a page" });
    const page = await PageSession.open(target);
    const paintAt = await waitFor(
      () =>
        page.evaluate(`(() => {
          const paint = performance.getEntriesByType("paint").find((e) => e.name === "first-paint")
            ?? performance.getEntriesByType("paint")[0];
          return paint ? performance.timeOrigin + paint.startTime : 0;
        })()`),
      { timeout: 60000, interval: 20, what: "the first paint" },
    );
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const pss = pssKiB(run.child.pid) * 1024;
    page.close();
    return { startMs: paintAt - started, pss };
  } finally {
    await run.stop();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const display = await startDisplay();
const results = { program: [], bare: [] };
try {
  for (let i = 0; i < runs; i++) {
    results.bare.push(await measure(bare, display.display));
    results.program.push(await measure(program, display.display));
    process.stderr.write(`run ${i + 1}/${runs}\n`);
  }
} finally {
  display.stop();
}

const summary = (list) => ({ startMs: median(list.map((r) => r.startMs)), pssMB: median(list.map((r) => r.pss)) / 2 ** 20 });
const p = summary(results.program);
const b = summary(results.bare);
const startRatio = p.startMs / b.startMs;
console.log(`runs: ${runs} each, medians`);
console.log(`                      start to first paint   PSS when idle`);
console.log(`bare Qt WebEngine     ${b.startMs.toFixed(0).padStart(8)} ms            ${b.pssMB.toFixed(1).padStart(7)} MiB`);
console.log(`morvast               ${p.startMs.toFixed(0).padStart(8)} ms            ${p.pssMB.toFixed(1).padStart(7)} MiB`);
console.log(`ratio                 ${startRatio.toFixed(2).padStart(8)} x (target <= 1.30)  ${(p.pssMB / b.pssMB).toFixed(2)} x`);
console.log(`memory target         program PSS ${p.pssMB.toFixed(1)} MiB (target <= 150 MB = ${(150e6 / 2 ** 20).toFixed(1)} MiB)`);
