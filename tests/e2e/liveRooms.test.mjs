// The test build against the voice service for tests, live mode: the feed as cards and table, joining a
// room that another player made, its chat, vote and room code, and an incoming direct call answered into a
// private call. Runs in a network namespace of its own (CTest): the service binds the voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launchTestBuild, openWelcomedPage } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { seededPlayers } from "../voice-service/src/store.mjs";

const [lera, max, ilya] = seededPlayers;
const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
const welcome = { age: 27, gender: "female" };
let display;
let service;
let program;
let page;
let maxGrant;

const js = (value) => JSON.stringify(value);
const evaluate = (expression) => page.evaluate(expression);
const present = (selector, timeout) => waitFor(() => evaluate(`!!document.querySelector(${js(selector)})`), { what: selector, ...(timeout ? { timeout } : {}) });
const click = async (selector) => {
  await present(selector);
  await evaluate(`document.querySelector(${js(selector)}).click()`);
};
const clickText = async (selector, text) => {
  await waitFor(() => evaluate(`[...document.querySelectorAll(${js(selector)})].some((e) => e.textContent.trim() === ${js(text)})`), { what: `${selector} "${text}"` });
  await evaluate(`[...document.querySelectorAll(${js(selector)})].find((e) => e.textContent.trim() === ${js(text)}).click()`);
};
const fill = async (selector, value) => {
  await present(selector);
  await evaluate(`(() => {
    const field = document.querySelector(${js(selector)});
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, ${js(value)});
    field.dispatchEvent(new Event("input", { bubbles: true }));
  })()`);
};
const textOf = (selector) => evaluate(`document.querySelector(${js(selector)})?.textContent ?? ""`);
const asMax = (action, fields = {}) => service.act("/rooms", max.code, action, { ...welcome, name: max.name, ...fields, ...(maxGrant ? { key: maxGrant.key, uid: maxGrant.uid } : {}) });
const setTheme = (theme) => evaluate(`(() => { localStorage.setItem("morvast.theme", ${js(theme)}); window.dispatchEvent(new Event("morvast:preferences")); })()`);

async function screenshot(name) {
  await evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  const { data } = await page.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(join(shots, `${name}.png`), Buffer.from(data, "base64"));
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  program = await launchTestBuild({ display: display.display });
  page = await openWelcomedPage(program, welcome);
  await present(".app header");
});

after(async () => {
  page?.close();
  await program?.stop();
  await service?.close();
  display?.stop();
});

test("the feed shows another player's room as a card and in the table", async () => {
  maxGrant = undefined;
  maxGrant = asMax("create", { title: "Вечер в Dota", description: "Ищем двоих", purposes: ["teammate"], tags: [570], capacity: 4 });
  assert.equal(typeof maxGrant.key, "string");
  await click("button.pilotButton");
  await fill(".invite input[required]", "Лера");
  await fill('.invite input[type="password"]', lera.code.toLowerCase());
  await click('.invite button[type="submit"]');
  await present(".feed .feedBar");
  await waitFor(() => evaluate(`[...document.querySelectorAll(".feed .room .intro h3")].some((h) => h.textContent === "Вечер в Dota")`), { what: "the room's card" });
  assert.match(await textOf(".feed .room:not(.preview) .join"), /^Подключиться$/);
  await screenshot("live-feed-cards-dark");
  await click('.feed .viewSwitch button[aria-pressed="false"]');
  await present(".feed .listings tbody tr");
  assert.match(await textOf(".feed .listings tbody tr"), /Вечер в Dota/);
  await screenshot("live-feed-table-dark");
  await click('.feed .viewSwitch button[aria-pressed="false"]');
  await present(".feed .room:not(.preview) .join");
});

test("joining the room brings the call view with chat and votes", async () => {
  await click(".feed .room:not(.preview) .join");
  await present(".callView .chat", 60000).catch(async (error) => {
    await screenshot("live-join-failed");
    throw new Error(`${error.message}; shown: ${await textOf(".pilot .toast")}; media: ${js(service.media.requests())}`);
  });
  const joins = service.recorder.bodies("/rooms", "join");
  assert.equal(joins.at(-1).key, maxGrant.key);
});

test("a chat line reaches the service and the other side's line shows", async () => {
  await fill(".callView .chat input", "Привет из программы");
  await click('.callView .chat button[type="submit"]');
  const room = () => service.store.liveRooms.get(maxGrant.key);
  await waitFor(() => room()?.messages.some((m) => m.text === "Привет из программы"), { what: "the message at the service" });
  asMax("say", { text: "Привет, Лера!" });
  await waitFor(() => evaluate(`[...document.querySelectorAll(".callView .chat .log p")].some((p) => p.textContent === "Макс Привет, Лера!")`), { what: "the reply in the log" });
});

test("both vote for one game and read everyone chose it", async () => {
  asMax("vote", { game: 570 });
  await waitFor(() => evaluate(`!!document.querySelector(".votes .gameRow input[aria-label='Dota 2']")`), { what: "the Dota 2 row" });
  await evaluate(`document.querySelector(".votes .gameRow input[aria-label='Dota 2']").click()`);
  await click(".votes .submitVote");
  await waitFor(async () => (await textOf(".votes h4")) === "Все выбрали Dota 2", { what: "the unanimous heading" });
  await waitFor(() => evaluate(`document.querySelector(".votes .submitVote").disabled`), { what: "the vote button disabled on the own vote" });
  await screenshot("live-room-dark");
  await setTheme("light");
  await waitFor(() => evaluate(`document.documentElement.dataset.theme === "light"`), { what: "the light theme" });
  await screenshot("live-room-light");
  await setTheme("dark");
});

test("a room code is issued and shown in groups of four", async () => {
  await clickText(".callView .inviteActions button", "Добавить по коду");
  await present("dialog .roomCode");
  const shown = await textOf("dialog .roomCode");
  assert.match(shown, /^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
  assert.equal(service.store.roomCodes.codes.has(shown.replaceAll("-", "")), true);
  await screenshot("live-room-code-dark");
  await evaluate(`document.querySelector("dialog[open] header button, dialog[open] button.close, dialog[open] [aria-label]")?.click()`);
});

test("switching rooms from the browsing feed leaves the old room before joining the new one", async () => {
  await evaluate(`document.querySelector("dialog[open]") && document.querySelector("dialog[open]").dispatchEvent(new Event("cancel"))`);
  const ilyaRoom = service.act("/rooms", ilya.code, "create", { ...welcome, name: ilya.name, title: "Второй вечер", description: "", purposes: [], tags: [730], capacity: 3 });
  await click(".callView button.fold");
  await waitFor(() => evaluate(`[...document.querySelectorAll(".feed .room:not(.preview) .intro h3")].some((h) => h.textContent === "Второй вечер")`), {
    what: "the other room in the browsing feed",
  });
  assert.equal(await evaluate(`[...document.querySelectorAll(".feed button")].some((b) => ["Войти по коду", "Создать комнату"].includes(b.textContent.trim()))`), false);
  assert.equal(await evaluate(`[...document.querySelectorAll(".feed .room .intro h3")].some((h) => h.textContent === "Вечер в Dota")`), false);
  await screenshot("live-feed-browsing-dark");
  await clickText(".feed .room:not(.preview) .join", "Сменить комнату");
  await clickText("dialog[open] button", "Завершить и перейти");
  await waitFor(async () => (await textOf(".callView .roomTitle h2")) === "Второй вечер", { what: "the new room's call view", timeout: 60000 });
  const order = service.recorder.requests.filter((r) => r.route === "/rooms" && r.body && (r.body.action === "leave" || r.body.action === "join")).map((r) => `${r.body.action}:${r.body.key}`);
  const left = order.lastIndexOf(`leave:${maxGrant.key}`);
  const joined = order.lastIndexOf(`join:${ilyaRoom.key}`);
  assert.ok(left >= 0 && joined > left, order.join(" "));
});

test("a room code typed in lower case brings the user back into the room", async () => {
  await clickText(".callView .controls button", "Выйти");
  await present(".feed .feedBar", 30000);
  const { roomCode } = asMax("inviteRoom");
  await clickText(".feed .feedBar button", "Войти по коду");
  const typed = `${roomCode.slice(0, 4)} ${roomCode.slice(4, 8)} ${roomCode.slice(8)}`.toLowerCase();
  await fill("dialog .invitePanel input", typed);
  await click('dialog .invitePanel button[type="submit"]');
  await waitFor(async () => (await textOf(".callView .roomTitle h2")) === "Вечер в Dota", { what: "back in the room", timeout: 60000 });
  assert.equal(service.recorder.bodies("/rooms", "join").at(-1).roomCode, roomCode);
});

test("an incoming ring that the service ends closes its dialog", async () => {
  await clickText(".callView .controls button", "Выйти");
  await present(".feed .feedBar", 30000);
  const ringId = service.controls.ring(max.id, lera.id);
  await present("dialog .ringPanel", 15000);
  service.controls.endRing(ringId);
  await waitFor(() => evaluate(`!document.querySelector("dialog .ringPanel")`), { what: "the ring dialog closed", timeout: 10000 });
});

test("an incoming direct call rings and answering opens a private call", async () => {
  const ringId = service.controls.ring(max.id, lera.id);
  await present("dialog .ringPanel", 15000);
  assert.match(await textOf("dialog .ringPanel"), /Макс/);
  await screenshot("live-ring-dark");
  await click("dialog .ringPanel .answerCall");
  await waitFor(() => service.recorder.bodies("/rooms", "join").some((body) => body.directId === ringId), { what: "the join by direct id" });
  await waitFor(async () => (await textOf(".callView .pilotLabel")).includes("Личный звонок"), { what: "the private call label", timeout: 60000 });
  assert.equal(await evaluate(`!!document.querySelector(".callView .inviteActions")`), false);
  await screenshot("live-direct-call-dark");
});
