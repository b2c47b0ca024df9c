// Two real programs (the test build) meet in a pair call through their own local proxies and the voice
// service for tests: each fake microphone plays its own tone in speech-like bursts, and each side hears
// the other's. The microphone grant is the host's own; the engine only gets fake devices and loopback
// candidates. Runs in a network namespace of its own (CTest): the service binds the voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDisplay, launchTestBuild, openMainPage } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { pairCodes } from "../voice-service/src/routes/ticket.mjs";
import { toneWav } from "../../web/tests/browser/fixtures/toneWav.mjs";
import "../voice-service/media/testing/native-exit.mjs";

const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
const tap = readFileSync(new URL("../../web/tests/browser/fixtures/voiceTap.js", import.meta.url), "utf8");
const scratch = mkdtempSync(join(tmpdir(), "morvast-voice-e2e-"));
const js = (value) => JSON.stringify(value);
const [host, guest] = pairCodes;

let display;
let service;
const sides = {};

function engineSwitches(hz) {
  const wav = join(scratch, `tone${hz}.wav`);
  writeFileSync(wav, toneWav(hz, { seconds: 6 }));
  return [
    "--use-fake-device-for-media-stream",
    `--use-file-for-fake-audio-capture=${wav}`,
    "--allow-loopback-in-peer-connection",
    "--disable-features=WebRtcHideLocalIpsWithMdns",
  ].join(" ");
}

/** One program with its tone, a saved profile and the tap in place before its pages load. */
async function startSide(hz, name) {
  process.env.QTWEBENGINE_CHROMIUM_FLAGS = engineSwitches(hz);
  const program = await launchTestBuild({ display: display.display });
  delete process.env.QTWEBENGINE_CHROMIUM_FLAGS;
  let page = await openMainPage(program);
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: tap });
  const stored = {
    "morvast.intro.v1": JSON.stringify({ age: 27, gender: "female" }),
    "morvast.profile.v1": JSON.stringify({ name, age: 27, country: "", about: "", likes: [], steam: "" }),
  };
  await page.evaluate(`(() => { for (const [k, v] of Object.entries(${js(stored)})) localStorage.setItem(k, v); location.reload(); })()`).catch(() => undefined);
  await waitFor(() => page.evaluate(`document.readyState === "complete" && !!window.voiceTap && !!document.querySelector(".app header")`), { what: "the reloaded page" });
  const side = {
    program,
    page,
    evaluate: (expression) => page.evaluate(expression),
    async click(selector) {
      await waitFor(() => page.evaluate(`!!document.querySelector(${js(selector)})`), { what: selector });
      await page.evaluate(`document.querySelector(${js(selector)}).click()`);
    },
    async fill(selector, value) {
      await waitFor(() => page.evaluate(`!!document.querySelector(${js(selector)})`), { what: selector });
      await page.evaluate(`(() => {
        const field = document.querySelector(${js(selector)});
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, ${js(value)});
        field.dispatchEvent(new Event("input", { bubbles: true }));
      })()`);
    },
    heading: () => page.evaluate(`document.querySelector(".callView .pair h2")?.textContent ?? null`),
    async headingIs(text) {
      await waitFor(async () => (await side.heading()) === text, { timeout: 30000, what: `the heading "${text}"` });
    },
    tone: (ms = 1200) => page.evaluate(`window.voiceTap.tone(${ms})`),
    async screenshot(file) {
      await page.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
      const { data } = await page.send("Page.captureScreenshot", { format: "png" });
      writeFileSync(join(shots, `${file}.png`), Buffer.from(data, "base64"));
    },
  };
  return side;
}

async function enterPair(side, code) {
  await side.click("button.pairLink");
  await side.click(".audioDock button:nth-child(2)");
  await side.fill('.invite input[type="password"]', code);
  await side.click('.invite button[type="submit"]');
}

async function hears(side, hz) {
  let last = null;
  const heard = await waitFor(async () => {
    last = await side.tone();
    return last && last.db > -60 && Math.abs(last.hz - hz) / hz <= 0.02;
  }, { timeout: 20000, interval: 10, what: `${hz} Hz` }).catch(() => false);
  assert.ok(heard, `expected ${hz} Hz above -60 dBFS, heard ${js(last)}`);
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
  for (const side of Object.values(sides)) {
    side.page.close();
    await side.program.stop();
  }
  display?.stop();
  await service?.close();
  rmSync(scratch, { recursive: true, force: true });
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
  await hears(sides.host, 660);
  await hears(sides.guest, 440);
  const joined = service.media.requests().filter((request) => request.outcome === "joined").map((request) => request.identity);
  assert.deepEqual(joined.sort(), ["guest", "host"]);
  await sides.host.screenshot("voice-pair-dark");
  await sides.host.evaluate(`localStorage.setItem("morvast.theme", "light"), window.dispatchEvent(new Event("morvast:preferences"))`);
  await sides.host.screenshot("voice-pair-light");
  await sides.host.evaluate(`localStorage.setItem("morvast.theme", "dark"), window.dispatchEvent(new Event("morvast:preferences"))`);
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
  await hears(listener, 440);
  await listener.click(".audioDock button:nth-child(1)");
  await new Promise((done) => setTimeout(done, 300));
  const silent = await listener.tone(1500);
  assert.ok(!silent || silent.db < -60, `heard ${js(silent)} with sound off`);
  await listener.click(".audioDock button:nth-child(1)");
});

test("leaving with Выйти leaves the other side waiting", async () => {
  await sides.guest.click(".controls button.coral");
  await sides.host.headingIs("Ждём собеседника");
  await waitFor(() => sides.guest.evaluate(`!document.querySelector(".pilot")`), { what: "the guest's module closed" });
});
