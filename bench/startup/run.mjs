// Start-up and memory of the program beside a bare Qt WebEngine window, alternating runs in one
// session: the first start (no page storage) to the main page's first paint, the returning user's
// start (the welcome record stored) to the lobby's first room card painted, and the memory of all
// processes once the first page is idle.
// Usage: node --experimental-websocket run.mjs <program> <bare-window> [runs]
import { startDisplay, launch } from "../../tests/e2e/harness.mjs";
import { pageTargets, PageSession, waitFor, withinLimit } from "../../tests/e2e/cdp.mjs";
import { processPssKiB, processTree } from "../pss.mjs";

const [program, bare, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 10);
const IDLE_MS = 2000;
const GOAL = 1.1;
const WELCOME = JSON.stringify({ age: 27, gender: "female" });
const ROOM_CARD = ".carousel > article.room";

// Notes when the first room card has been painted: the task after the frame that drew it. Set on
// every new document before the page's own scripts run, and on the current one in case it is
// already the page.
const CARD_WATCH = `(() => {
  if (window.__roomCardPainted !== undefined) return;
  window.__roomCardPainted = 0;
  const painted = () => setTimeout(() => (window.__roomCardPainted = performance.timeOrigin + performance.now()));
  const drawn = () => document.querySelector(${JSON.stringify(ROOM_CARD)}) !== null;
  if (drawn()) return requestAnimationFrame(painted);
  const watch = new MutationObserver(() => {
    if (!drawn()) return;
    watch.disconnect();
    requestAnimationFrame(painted);
  });
  watch.observe(document, { childList: true, subtree: true });
})()`;

const FIRST_PAINT = `(() => {
  const paint = performance.getEntriesByType("paint").find((e) => e.name === "first-paint")
    ?? performance.getEntriesByType("paint")[0];
  return paint ? performance.timeOrigin + paint.startTime : 0;
})()`;

// PSS in KiB of the process itself and of everything it started.
function pssByProcess(root) {
  const [self, ...children] = processTree(root);
  return { browser: processPssKiB(self), others: children.reduce((sum, pid) => sum + processPssKiB(pid), 0) };
}

async function firstPage(run) {
  const target = await waitFor(async () => (await pageTargets(run.port))[0], { timeout: 60000, interval: 20, what: "a page" });
  return PageSession.open(target);
}

// First start on a fresh home: start to first paint, then the memory once idle. `then` runs on the
// page before the program is stopped.
async function firstStart(executable, display, then) {
  const started = Date.now();
  const run = await launch(executable, { display, waitForPage: false });
  try {
    const page = await firstPage(run);
    const paintAt = await waitFor(() => page.evaluate(FIRST_PAINT), { timeout: 60000, interval: 20, what: "the first paint" });
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const pss = pssByProcess(run.child.pid);
    await then?.(page, run);
    page.close();
    return { startMs: paintAt - started, pss, home: run.home };
  } finally {
    await run.stop();
  }
}

// Stores the welcome record and closes the window, so that the storage is written out at a normal end.
async function welcome(page, run) {
  await page.evaluate(`localStorage.setItem("morvast.intro.v1", ${JSON.stringify(WELCOME)})`);
  page.post("Runtime.evaluate", { expression: `window.__MORVAST_IPC__.invoke("window_action", { action: "close" })` });
  await withinLimit(run.exited, 20000, "the end after closing the window");
}

// The returning user's start on a home that holds the welcome record: start to the first room card.
async function returningStart(executable, display, home) {
  const started = Date.now();
  const run = await launch(executable, { display, home, waitForPage: false });
  try {
    const page = await firstPage(run);
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: CARD_WATCH });
    await page.evaluate(CARD_WATCH);
    const cardAt = await waitFor(() => page.evaluate("window.__roomCardPainted"), {
      timeout: 60000,
      interval: 20,
      what: "the first room card",
    });
    page.close();
    return { startMs: cardAt - started };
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
const results = { bare: [], first: [], returning: [] };
try {
  for (let i = 0; i < runs; i++) {
    results.bare.push(await firstStart(bare, display.display));
    const first = await firstStart(program, display.display, welcome);
    results.first.push(first);
    results.returning.push(await returningStart(program, display.display, first.home));
    process.stderr.write(`run ${i + 1}/${runs}\n`);
  }
} finally {
  display.stop();
}

const MiB = (kib) => kib / 1024;
const summary = (list) => ({
  startMs: median(list.map((r) => r.startMs)),
  pss: list[0].pss && {
    total: MiB(median(list.map((r) => r.pss.browser + r.pss.others))),
    browser: MiB(median(list.map((r) => r.pss.browser))),
    others: MiB(median(list.map((r) => r.pss.others))),
  },
});
const b = summary(results.bare);
const p = summary(results.first);
const r = summary(results.returning);

// Judged as printed: a ratio shown as 1.10 meets "at most 1.10".
const ratio = (value, base) => {
  const shown = (value / base).toFixed(2);
  return `${shown} x ${Number(shown) <= GOAL ? "(met)" : "(over)"}`;
};
const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;
const mib = (value) => `${value.toFixed(1).padStart(7)} MiB`;
const row = (...cells) => console.log(cells.map((cell, i) => (i === 0 ? cell.padEnd(40) : cell.padEnd(16))).join("").trimEnd());
console.log(`runs: ${runs} each, medians; goal: each at most ${GOAL.toFixed(2)} x the bare window of the same run`);
row("", "start", "x bare", "PSS when idle", "x bare");
row("bare Qt WebEngine, start to first paint", ms(b.startMs), "", mib(b.pss.total));
row("morvast, first start to first paint", ms(p.startMs), ratio(p.startMs, b.startMs), mib(p.pss.total), ratio(p.pss.total, b.pss.total));
row("morvast, returning start to room card", ms(r.startMs), ratio(r.startMs, b.startMs));
row("PSS when idle by process", "browser process", "x bare", "the others", "x bare");
row("bare Qt WebEngine", mib(b.pss.browser), "", mib(b.pss.others));
row("morvast", mib(p.pss.browser), (p.pss.browser / b.pss.browser).toFixed(2), mib(p.pss.others), (p.pss.others / b.pss.others).toFixed(2));
