// The overlay end to end: the real program under Xvfb with openbox. The main page sends a roster,
// a game window comes to front, and the overlay window must appear on the game's monitor, topmost,
// click-through and unfocused, with the roster on its page; the main window in front hides it.
// Usage: node --experimental-websocket overlay_e2e.mjs <program> <x_probe>
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { PageSession, pageTargets, waitFor } from "../../e2e/cdp.mjs";

const SKIP = 77;
const [program, probe] = process.argv.slice(2);
const MAIN_TITLE = "MORVAST \u00b7 0.17.0";
const OVERLAY_TITLE = "MORVAST \u00b7 Overlay";
const ROSTER = [
  { id: "self", name: "Лера", avatar: "lera" },
  { id: "max", name: "Max", wave: [0.5, 0.2, 0.7, 0.1] },
  7,
];

const children = [];
const home = mkdtempSync(join(tmpdir(), "morvast-overlay-e2e-"));

function startChild(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "ignore", "inherit"], ...options });
  children.push(child);
  return child;
}

// Newest first, each ended before the next, so that the X server goes last.
async function cleanUp() {
  for (const child of children.reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const ended = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    await ended;
    clearTimeout(timer);
  }
  rmSync(home, { recursive: true, force: true });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startDisplay() {
  // Xvfb picks a free display number itself and writes it to descriptor 3.
  const server = startChild("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const spawned = await new Promise((resolve) => {
    server.once("spawn", () => resolve(true));
    server.once("error", () => resolve(false));
  });
  if (!spawned) return null;
  const number = await new Promise((resolve, reject) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("exit", () => reject(new Error("Xvfb ended before it chose a display")));
  });
  return `:${number}`;
}

const env = (display) => ({ ...process.env, DISPLAY: display });

function x(display, ...args) {
  return execFileSync(probe, args, { env: env(display), encoding: "utf8" }).trim();
}

function windowByTitle(display, title) {
  const ids = x(display, "find", title).split("\n").filter(Boolean);
  return ids.length === 1 ? ids[0] : null;
}

function inspect(display, id) {
  return JSON.parse(x(display, "inspect", id));
}

async function main() {
  const display = await startDisplay();
  if (!display) {
    console.log("Xvfb is not installed: skipped");
    return SKIP;
  }
  startChild("openbox", ["--sm-disable"], { env: env(display) });
  x(display, "wm-ready", "10000");

  const port = await freePort();
  startChild(program, [], {
    env: {
      ...env(display),
      HOME: home,
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    },
  });

  const mainTarget = await waitFor(
    async () => (await pageTargets(port)).find((t) => t.url.endsWith("/index.html")),
    { what: "the main page" },
  );
  const mainPage = await PageSession.open(mainTarget);
  await waitFor(() => mainPage.evaluate("Boolean(window.__MORVAST_IPC__)"), { what: "the page bridge" });
  const answer = await mainPage.evaluate(
    `window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(ROSTER)} })`,
  );
  assert.equal(answer, null);
  const mainWindow = await waitFor(() => windowByTitle(display, MAIN_TITLE), { what: "the main window" });

  // A roster alone, with the main window in front, neither builds nor shows the overlay.
  await new Promise((resolve) => setTimeout(resolve, 800));
  assert.equal(windowByTitle(display, OVERLAY_TITLE), null, "overlay built over the main window");

  const game = startChild(probe, ["game", "UnityWndClass"], {
    env: env(display),
    stdio: ["pipe", "pipe", "inherit"],
  });
  const gameWindow = await new Promise((resolve) => game.stdout.once("data", (d) => resolve(String(d).trim())));

  const overlayWindow = await waitFor(
    () => {
      const id = windowByTitle(display, OVERLAY_TITLE);
      return id && inspect(display, id).viewable ? id : null;
    },
    { what: "the overlay window on screen" },
  );
  const placed = inspect(display, overlayWindow);
  assert.deepEqual(
    { x: placed.x, y: placed.y, width: placed.width, height: placed.height },
    { x: 0, y: 166, width: 100, height: 640 },
    "overlay rectangle on a 1920x1080 monitor",
  );
  assert.equal(placed.above, true, "overlay kept above other windows");
  assert.equal(placed.top_of_stack, true, "overlay on top of the stacking order");
  assert.equal(placed.input_rects, 0, "overlay takes no pointer input");
  assert.equal(String(placed.active), gameWindow, "the game stays the active window");
  assert.equal(String(placed.focus), gameWindow, "the game keeps the input focus");

  // The overlay page binds its channel through its own bridge and gets the roster at once.
  const overlayTarget = await waitFor(
    async () => (await pageTargets(port)).find((t) => t.url.endsWith("/overlay.html")),
    { what: "the overlay page" },
  );
  const overlayPage = await PageSession.open(overlayTarget);
  await waitFor(() => overlayPage.evaluate("Boolean(window.__MORVAST_IPC__)"), { what: "the overlay bridge" });
  const bound = await overlayPage.evaluate(`(async () => {
    window.__rosters = [];
    const channel = new window.__MORVAST_IPC__.Channel((list) => window.__rosters.push(list));
    return [window.__MORVAST_IPC__.label, await window.__MORVAST_IPC__.invoke("bind_overlay", { channel })];
  })()`);
  assert.deepEqual(bound, ["overlay", null]);
  const received = () => overlayPage.evaluate("window.__rosters");
  assert.deepEqual(await waitFor(async () => ((await received()).length === 1 ? received() : null), { what: "the bound roster" }), [ROSTER]);

  // The main window in front hides the overlay within one pass of the thread.
  const started = Date.now();
  x(display, "activate", mainWindow);
  await waitFor(() => !inspect(display, overlayWindow).viewable, { timeout: 5000, interval: 10, what: "the overlay hidden" });
  const hiddenAfter = Date.now() - started;
  console.log(`overlay hidden ${hiddenAfter} ms after the main window came to front`);
  assert.ok(hiddenAfter <= 350 + 400, `hidden after ${hiddenAfter} ms: more than one pass plus slack`);

  // Back to the game: shown again at the same place, with the roster pushed to the page.
  x(display, "activate", gameWindow);
  await waitFor(() => inspect(display, overlayWindow).viewable, { what: "the overlay shown again" });
  const again = inspect(display, overlayWindow);
  assert.deepEqual([again.x, again.y, again.width, again.height], [0, 166, 100, 640]);
  assert.equal(String(again.focus), gameWindow);
  assert.deepEqual(await waitFor(async () => ((await received()).length === 2 ? received() : null), { what: "the roster pushed at show" }), [ROSTER, ROSTER]);

  // An emptied roster hides the overlay and tells the page.
  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: [] })`);
  await waitFor(() => !inspect(display, overlayWindow).viewable, { timeout: 5000, what: "the overlay hidden for an empty roster" });
  assert.deepEqual((await received()).at(-1), []);

  mainPage.close();
  overlayPage.close();
  game.stdin.end();
  return 0;
}

let code = 1;
try {
  code = await main();
} catch (error) {
  console.error(error);
  code = 1;
} finally {
  await cleanUp();
}
process.exit(code);
