// Closing a test build in each way a person or the desktop closes it, while it sits in a live room or
// rings: the voice service for tests hears `leave` or `hangup` before the program ends, the other
// program sees the seat or the ring go within one poll, and the closed one, started again on its data
// folder, comes straight back in. Runs in a network namespace of its own (CTest): the service binds the
// voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, x11 } from "./harness.mjs";
import { spawn } from "node:child_process";
import { PageSession, pageTargets, waitFor, withinLimit } from "./cdp.mjs";
import { startVoiceSide } from "./voiceSides.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { seededPlayers } from "../voice-service/src/store.mjs";

const [lera, max] = seededPlayers;
const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
const stored = { "morvast.intro.v1": JSON.stringify({ age: 27, gender: "female" }) };
const TITLE = "Закрываем окно";
const js = (value) => JSON.stringify(value);
// The pages' polls: the room's state while seated, the ring's while it rings.
const ROOM_POLL_MS = 1050;
const RING_POLL_MS = 950;
// A close that takes longer than this has waited on something it should not.
const CLOSE_LIMIT_MS = 4000;

let display;
let service;
const sides = {};
const people = { a: { player: lera, name: "Лера", hz: 440 }, b: { player: max, name: "Макс", hz: 660 } };

async function start(key) {
  const person = people[key];
  const side = await startVoiceSide({ display: display.display, hz: person.hz, stored, shots, home: person.home });
  person.home = side.program.home;
  sides[key] = side;
  await side.click("button.pilotButton");
  await side.fill(".invite input[required]", person.name);
  await side.fill('.invite input[type="password"]', person.player.code.toLowerCase());
  await side.click('.invite button[type="submit"]');
  await side.present(".feed .feedBar", 30000);
  return side;
}

const requestsOf = (action, player) =>
  service.recorder.requests.filter((r) => r.route === "/rooms" && r.body?.action === action && r.body.code?.toUpperCase() === player.code.toUpperCase());
const seated = (side) => side.evaluate(`[...document.querySelectorAll(".callView .seats .seat")].filter((seat) => !seat.querySelector(".vacant")).length`);

async function joinRoom(side) {
  await side.click('.pilot nav button[aria-label="Комнаты"]');
  await side.until(
    `(() => {
      const room = [...document.querySelectorAll(".feed .room:not(.preview)")].find((r) => r.querySelector(".intro h3")?.textContent === ${js(TITLE)});
      room?.querySelector(".join").click();
      return !!room;
    })()`,
    `the card "${TITLE}"`,
    30000,
  );
  await side.textIs(".callView .roomTitle h2", TITLE, 30000).catch(async (error) => {
    throw new Error(`${error.message}; shown: ${await side.textOf(".pilot .toast")}`);
  });
}

/** The program's main window, as the window manager lists it. */
function mainWindowOf(side) {
  return x11(display.display, "xdotool", ["search", "--all", "--onlyvisible", "--pid", String(side.program.child.pid), "--name", "MORVAST"]).trim().split("\n")[0];
}

/** A game window in front, and the side's overlay window up over it with the room's roster. */
async function overlayUp(side) {
  const game = spawn(process.env.MORVAST_X_PROBE, ["game", "UnityWndClass"], { env: { ...process.env, DISPLAY: display.display }, stdio: ["pipe", "pipe", "inherit"] });
  await new Promise((resolve) => game.stdout.once("data", resolve));
  const target = await waitFor(async () => (await pageTargets(side.program.port)).find((t) => t.url.endsWith("/overlay.html")), { what: "the overlay page" });
  const overlay = await PageSession.open(target);
  try {
    await waitFor(() => overlay.evaluate(`document.visibilityState === "visible" && document.querySelectorAll(".roster > .member").length === 2`), { what: "the overlay up with the roster" });
  } finally {
    overlay.close();
  }
  return game;
}

const closingWays = [
  {
    name: "the window bar's close button",
    // Pressed after the evaluation has answered: the program may end before a later answer.
    close: async (side) => {
      const button = '.windowBar button[aria-label="Закрыть окно"]';
      await side.present(button);
      await side.evaluate(`void setTimeout(() => document.querySelector(${js(button)}).click())`);
    },
  },
  { name: "the window manager's close", close: (side) => x11(display.display, "wmctrl", ["-i", "-c", mainWindowOf(side)]) },
  {
    name: "its last window, with the overlay window up",
    prepare: async (side) => {
      const game = await overlayUp(side);
      side.program.exited.then(() => game.kill());
    },
    close: (side) => x11(display.display, "wmctrl", ["-i", "-c", mainWindowOf(side)]),
  },
  { name: "SIGTERM", close: (side) => side.program.child.kill("SIGTERM") },
  { name: "SIGINT", close: (side) => side.program.child.kill("SIGINT") },
  { name: "SIGHUP", close: (side) => side.program.child.kill("SIGHUP") },
];

const wayNamed = (name) => closingWays.find((way) => way.name === name);

/** Closes the side's program one way and waits for its end; gives how long the close took. */
async function closeSide(key, way) {
  const side = sides[key];
  await way.prepare?.(side);
  const began = performance.now();
  await way.close(side);
  const ended = await withinLimit(side.program.exited, 20000, `the end after ${way.name}`);
  const took = performance.now() - began;
  side.page.close();
  delete sides[key];
  assert.deepEqual(ended, { code: 0, signal: null }, side.program.stderr());
  assert.ok(took < CLOSE_LIMIT_MS, `the close took ${Math.round(took)} ms`);
  return { began, took };
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  await start("a");
  await start("b");
  service.act("/social", lera.code, "enable");
  service.act("/social", lera.code, "direct", { people: [max.id] });
});

after(async () => {
  for (const side of Object.values(sides)) await side.stop();
  await service?.close();
  display?.stop();
});

// The person menu on the direct conversation with Макс, and its call choice; Макс's side shows the ring.
async function ringMax() {
  const { a, b } = sides;
  await a.click('.pilot nav button[aria-label="Личные сообщения"]');
  const thread = `[...document.querySelectorAll(".social .directory .threads button")].find((t) => t.textContent.includes(${js(max.name)}))`;
  await a.until(`!!${thread}`, "the conversation with Макс");
  await a.evaluate(`(() => {
    const box = ${thread}.getBoundingClientRect();
    ${thread}.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.x + 10, clientY: box.y + 10 }));
  })()`);
  await a.until(`document.querySelector(".callContact")?.disabled === false`, "the call choice enabled");
  await a.click(".callContact");
  await a.textIs("dialog[open] h2", "Вызываем…");
  await b.present("dialog .ringPanel .answerCall", 15000);
}

const ringEnds = [
  { name: "the caller", closed: "a", other: "b", player: lera, shown: "dialog .ringPanel .answerCall", way: wayNamed("the window bar's close button") },
  { name: "the callee", closed: "b", other: "a", player: max, shown: "dialog .ringPanel", way: wayNamed("SIGTERM") },
];

for (const row of ringEnds) {
  test(`closing ${row.name} by ${row.way.name} while it rings sends hangup and ends the other side's ring within a poll`, async () => {
    await ringMax();
    const before = requestsOf("hangup", row.player).length;
    const other = sides[row.other];
    await closeSide(row.closed, row.way);
    const hangup = requestsOf("hangup", row.player)[before];
    assert.ok(hangup?.answered !== undefined, "no hangup reached the service");
    await other.absent(row.shown, 2 * RING_POLL_MS + 1000);
    await start(row.closed);
  });
}

test("the room the closing side leaves is made by the side that stays", async () => {
  const { a, b } = sides;
  await b.clickText(".feed .feedBar button", "Создать комнату");
  await b.fill('.createRoom input[name="title"]', TITLE);
  await b.click('.createRoom button[type="submit"]');
  await b.textIs(".callView .roomTitle h2", TITLE, 60000);
  await joinRoom(a);
  await waitFor(async () => (await seated(b)) === 2, { what: "two seats taken" });
});

for (const way of closingWays) {
  test(`closing by ${way.name} in a room sends leave, frees the seat within a poll and lets the side rejoin at once`, async () => {
    const b = sides.b;
    const before = requestsOf("leave", lera).length;
    const { took } = await closeSide("a", way);
    const leave = requestsOf("leave", lera)[before];
    assert.ok(leave?.answered !== undefined, "no leave reached the service");
    console.log(`${way.name}: the program ended ${Math.round(took)} ms after the close began`);
    await waitFor(async () => (await seated(b)) === 1, { timeout: 2 * ROOM_POLL_MS + 1000, interval: 50, what: "the seat freed on the other side" });
    const a = await start("a");
    await joinRoom(a);
    await waitFor(async () => (await seated(b)) === 2, { what: "the seat taken again" });
  });
}

test("a second signal while the close waits on a held leave ends the program at once", async () => {
  const before = requestsOf("leave", lera).length;
  // The service sits on the leave, so the close waits for it until its limit.
  service.hooks.add({ route: "/rooms", action: "leave", delayMs: 10000 });
  const side = sides.a;
  side.program.child.kill("SIGTERM");
  await waitFor(() => requestsOf("leave", lera).length > before, { interval: 10, what: "the held leave" });
  side.program.child.kill("SIGINT");
  assert.deepEqual(await withinLimit(side.program.exited, 1000, "the end after the second signal"), { code: null, signal: "SIGINT" });
  side.page.close();
  delete sides.a;
});
