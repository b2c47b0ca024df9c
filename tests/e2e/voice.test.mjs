// Two real programs (the test build) meet in a pair call through their own local proxies and the voice
// service for tests: each fake microphone plays its own tone in speech-like bursts, and each side hears
// the other's. The microphone grant is the host's own; the engine only gets fake devices and loopback
// candidates. Runs in a network namespace of its own (CTest): the service binds the voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay } from "./harness.mjs";
import { PageSession, pageTargets, waitFor } from "./cdp.mjs";
import { startVoiceSide } from "./voiceSides.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { pairCodes } from "../voice-service/src/routes/ticket.mjs";

const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
const js = (value) => JSON.stringify(value);
const [host, guest] = pairCodes;

let display;
let service;
const sides = {};

/** One program with its tone and a saved profile. */
async function startSide(hz, name) {
  const stored = {
    "morvast.intro.v1": JSON.stringify({ age: 27, gender: "female" }),
    "morvast.profile.v1": JSON.stringify({ name, age: 27, country: "", about: "", likes: [], steam: "" }),
  };
  const side = await startVoiceSide({ display: display.display, hz, stored, shots });
  side.heading = () => side.evaluate(`document.querySelector(".callView .pair h2")?.textContent ?? null`);
  side.headingIs = (text) => waitFor(async () => (await side.heading()) === text, { timeout: 30000, what: `the heading "${text}"` });
  return side;
}

async function enterPair(side, code) {
  await side.click("button.pairLink");
  await side.click(".audioDock button:nth-child(2)");
  await side.fill('.invite input[type="password"]', code);
  await side.click('.invite button[type="submit"]');
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  sides.host = await startSide(440, "Лера");
  sides.guest = await startSide(660, "Саша");
});

after(async () => {
  for (const side of Object.values(sides)) await side.stop();
  display?.stop();
  await service?.close();
});

test("a wrong code shows its message and opens no media path", async () => {
  const side = sides.guest;
  await side.click("button.pairLink");
  await side.fill('.invite input[type="password"]', "f".repeat(32));
  await side.click('.invite button[type="submit"]');
  await waitFor(() => side.evaluate(`document.querySelector(".pilot .toast")?.textContent === "Код неверен или срок приглашения истёк."`), { what: "the refusal" });
  assert.deepEqual(service.media.requests(), []);
  await side.click('.callView header button[aria-label="Закрыть"]');
  await waitFor(() => side.evaluate(`!document.querySelector(".pilot")`), { what: "the module closed" });
});

test("two programs in a pair call hear each other's tones", async () => {
  await enterPair(sides.host, host.code);
  await sides.host.headingIs("Ждём собеседника");
  await enterPair(sides.guest, guest.code.toLowerCase());
  await sides.host.headingIs("В звонке двое");
  await sides.guest.headingIs("В звонке двое");
  await sides.host.hears(660);
  await sides.guest.hears(440);
  const joined = service.media.requests().filter((request) => request.outcome === "joined").map((request) => request.identity);
  assert.deepEqual(joined.sort(), ["guest", "host"]);
  await sides.host.screenshot("voice-pair-dark");
  await sides.host.evaluate(`localStorage.setItem("morvast.theme", "light"), window.dispatchEvent(new Event("morvast:preferences"))`);
  await sides.host.screenshot("voice-pair-light");
  await sides.host.evaluate(`localStorage.setItem("morvast.theme", "dark"), window.dispatchEvent(new Event("morvast:preferences"))`);
});

test("the listener's overlay page marks the talker active", async () => {
  // A game window in front: the overlay window, and its page, come up over it.
  const game = spawn(process.env.MORVAST_X_PROBE, ["game", "UnityWndClass"], { env: { ...process.env, DISPLAY: display.display }, stdio: ["pipe", "pipe", "inherit"] });
  await new Promise((resolve) => game.stdout.once("data", resolve));
  const target = await waitFor(async () => (await pageTargets(sides.host.program.port)).find((t) => t.url.endsWith("/overlay.html")), { what: "the overlay page" });
  const overlay = await PageSession.open(target);
  try {
    const members = `[...document.querySelectorAll(".roster > .member")].map((m) => ({ name: m.querySelector(".nickname")?.textContent, active: m.classList.contains("active") }))`;
    await waitFor(async () => (await overlay.evaluate(members)).some((m) => m.name === "Саша" && m.active), { timeout: 15000, interval: 20, what: "Саша active on the overlay" });
    const names = (await overlay.evaluate(members)).map((m) => m.name).sort();
    assert.deepEqual(names, ["Лера", "Саша"]);
  } finally {
    overlay.close();
    game.kill();
  }
});

test("the talker's seat speaks while the tone plays and goes quiet within half a second of muting", async () => {
  const listener = sides.host;
  const talkerSpeaks = `!!document.querySelectorAll(".seats .seat")[1]?.querySelector(".person.speaking")`;
  await waitFor(() => listener.evaluate(talkerSpeaks), { timeout: 10000, interval: 10, what: "the talker speaking" });
  await sides.guest.click(".audioDock button:nth-child(2)");
  const muted = Date.now();
  await waitFor(() => sides.guest.evaluate(`document.querySelector(".audioDock button:nth-child(2)").getAttribute("aria-pressed") === "false"`), { what: "the microphone off" });
  // From half a second after the press on, the seat stays quiet.
  await new Promise((done) => setTimeout(done, Math.max(0, muted + 500 - Date.now())));
  for (let i = 0; i < 20; i += 1) {
    assert.equal(await listener.evaluate(talkerSpeaks), false, `speaking ${Date.now() - muted} ms after muting`);
    await new Promise((done) => setTimeout(done, 50));
  }
  const quiet = await listener.tone(1000);
  assert.ok(!quiet || quiet.db < -60 || Math.abs(quiet.hz - 660) / 660 > 0.02, `still hearing ${js(quiet)}`);
});

test("with sound off the listener hears nothing", async () => {
  const listener = sides.guest;
  await listener.hears(440);
  await listener.click(".audioDock button:nth-child(1)");
  await new Promise((done) => setTimeout(done, 300));
  const silent = await listener.tone(1500);
  assert.ok(!silent || silent.db < -60, `heard ${js(silent)} with sound off`);
  await listener.click(".audioDock button:nth-child(1)");
});

test("Свернуть takes the pair call home with its bar at once, and the bar brings the call view back", async () => {
  const side = sides.host;
  // With the microphone off nothing else redraws the page: what shows comes from the tab change alone.
  const micSwitch = ".audioDock button:nth-child(2)";
  if ((await side.evaluate(`document.querySelector(${js(micSwitch)}).getAttribute("aria-pressed")`)) === "true") await side.click(micSwitch);
  await side.until(`document.querySelector(${js(micSwitch)}).getAttribute("aria-pressed") === "false"`, "the host's microphone off");
  const shown = `(() => {
    const bar = document.querySelector(".pilot .activeCall");
    const view = document.querySelector(".pilot .callView");
    return { bar: !!bar && bar.getBoundingClientRect().height > 0, view: !!view && !view.hidden && view.getBoundingClientRect().height > 0 };
  })()`;
  await side.clickText(".callView button.fold", "Свернуть");
  await waitFor(async () => js(await side.evaluate(shown)) === js({ bar: true, view: false }), { timeout: 1500, interval: 20, what: "the call bar instead of the call view" });
  assert.equal(await side.evaluate(`document.querySelector('.pilot nav button[aria-current="page"]')?.getAttribute("aria-label") ?? null`), "Комнаты");
  await side.screenshot("voice-pair-minimised-dark");
  await side.click('.pilot .activeCall button[aria-label="Вернуться к звонку"]');
  await waitFor(async () => js(await side.evaluate(shown)) === js({ bar: false, view: true }), { timeout: 1500, interval: 20, what: "the call view instead of the bar" });
  assert.equal(await side.heading(), "В звонке двое");
  await side.screenshot("voice-pair-returned-dark");
});

test("leaving with Выйти leaves the other side waiting", async () => {
  await sides.guest.click(".controls button.coral");
  await sides.host.headingIs("Ждём собеседника");
  await waitFor(() => sides.guest.evaluate(`!document.querySelector(".pilot")`), { what: "the guest's module closed" });
});
