// Two test builds in live mode against the voice service for tests: Лера makes a room, Макс finds it in the
// feed and joins; they hear each other, chat, react and agree on a game; a room code brings Макс back;
// Лера switches rooms from the browsing feed; then Лера calls Макс directly, once answered and once not.
// Runs in a network namespace of its own (CTest): the service binds the voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { startVoiceSide } from "./voiceSides.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { seededPlayers } from "../voice-service/src/store.mjs";

const [lera, max, ilya] = seededPlayers;
const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
const welcome = { age: 27, gender: "female" };
const TITLE = "Вечер в Dota";
const RING_NOTE = 494;
const js = (value) => JSON.stringify(value);
let display;
let service;
let a;
let b;

const logLines = (side) => side.evaluate(`[...document.querySelectorAll(".callView .chat .log p")].map((p) => p.textContent)`);
const roomTitleIs = (side, title) => side.textIs(".callView .roomTitle h2", title, 60000);
const feedShowsRoom = (side, title) =>
  side.until(`[...document.querySelectorAll(".feed .room:not(.preview) .intro h3")].some((h) => h.textContent === ${js(title)})`, `the card "${title}"`, 30000);
const ownRoom = () => [...service.store.liveRooms.values()].find((room) => room.title === TITLE);

async function logIn(side, player, name) {
  await side.click("button.pilotButton");
  await side.fill(".invite input[required]", name);
  await side.fill('.invite input[type="password"]', player.code.toLowerCase());
  await side.click('.invite button[type="submit"]');
  await side.present(".feed .feedBar", 30000);
  await microphoneOn(side);
}

// The microphone on before a room: the tone is what the other side hears. Leaving a room turns it off.
async function microphoneOn(side) {
  await side.until(`document.querySelector(".audioDock button:nth-child(2)")?.getAttribute("aria-pressed") !== null`, "the microphone switch");
  if ((await side.evaluate(`document.querySelector(".audioDock button:nth-child(2)").getAttribute("aria-pressed")`)) !== "true") {
    await side.click(".audioDock button:nth-child(2)");
  }
}

async function leaveRoom(side) {
  await side.clickText(".callView .controls button", "Выйти");
  await side.present(".feed .feedBar", 30000);
}

// The person menu on the direct conversation with Макс, and its call choice.
async function dialMax() {
  await a.click('.pilot nav button[aria-label="Личные сообщения"]');
  await a.until(`[...document.querySelectorAll(".social .directory .threads button")].some((t) => t.textContent.includes(${js(max.name)}))`, "the conversation with Макс");
  await a.evaluate(`(() => {
    const thread = [...document.querySelectorAll(".social .directory .threads button")].find((t) => t.textContent.includes(${js(max.name)}));
    const box = thread.getBoundingClientRect();
    thread.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.x + 10, clientY: box.y + 10 }));
  })()`);
  await a.until(`document.querySelector(".callContact")?.disabled === false`, "the call choice enabled");
  await a.click(".callContact");
  await a.textIs("dialog[open] h2", "Вызываем…").catch(async (error) => {
    throw new Error(`${error.message}; shown: ${await a.textOf("dialog[open]")} ${await a.textOf(".pilot .toast")}`);
  });
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  const stored = { "morvast.intro.v1": JSON.stringify(welcome) };
  a = await startVoiceSide({ display: display.display, hz: 440, stored, shots });
  b = await startVoiceSide({ display: display.display, hz: 660, stored, shots });
  await logIn(a, lera, "Лера");
  await logIn(b, max, "Макс");
});

after(async () => {
  await a?.stop();
  await b?.stop();
  await service?.close();
  display?.stop();
});

test("a room made in one program shows in the other's feed, as cards and in the table", async () => {
  await a.clickText(".feed .feedBar button", "Создать комнату");
  await a.fill('.createRoom input[name="title"]', TITLE);
  await a.fill('.createRoom input[name="description"]', "Ищем двоих");
  await a.until(
    `(() => {
      const game = [...document.querySelectorAll(".createRoom .choices button")].find((b) => b.querySelector(".gameName")?.textContent === "Dota 2");
      if (!game) return false;
      game.click();
      return true;
    })()`,
    "Dota 2 in the form's games",
  );
  await a.click('.createRoom button[type="submit"]');
  await roomTitleIs(a, TITLE);
  assert.equal(service.recorder.bodies("/rooms", "create").at(-1).title, TITLE);

  await feedShowsRoom(b, TITLE);
  for (const theme of ["dark", "light"]) {
    await b.setTheme(theme);
    await b.screenshot(`live-feed-cards-${theme}`);
  }
  await b.click('.feed .viewSwitch button[aria-pressed="false"]');
  await b.until(`[...document.querySelectorAll(".feed .listings tbody tr")].some((row) => row.textContent.includes(${js(TITLE)}))`, "the room's row");
  for (const theme of ["light", "dark"]) {
    await b.setTheme(theme);
    await b.screenshot(`live-feed-table-${theme}`);
  }
  await b.click('.feed .viewSwitch button[aria-pressed="false"]');
  await b.present(".feed .room:not(.preview) .join");
});

test("a slow join cancelled and made again at once gets the seat", async () => {
  const join = `[...document.querySelectorAll(".feed .room:not(.preview)")].find((r) => r.querySelector(".intro h3")?.textContent === ${js(TITLE)}).querySelector(".join").click()`;
  // The service seats Макс at once and answers late: the cancelled join's seat is still taken when the next one starts.
  service.hooks.add({ route: "/rooms", action: "join", delayMs: 4000 });
  await b.evaluate(join);
  await b.clickText(".callView .pair button", "Отменить");
  await b.present(".feed .feedBar", 30000);
  await b.evaluate(join);
  await roomTitleIs(b, TITLE);
  assert.equal(await b.textOf(".pilot .toast"), "");
  const joins = service.recorder.requests.filter((r) => r.route === "/rooms" && r.body?.action === "join").slice(-2);
  const leave = service.recorder.requests.findLast((r) => r.route === "/rooms" && r.body?.action === "leave");
  assert.ok(joins.length === 2 && leave && leave.answered <= joins[1].received, `leave answered ${leave?.answered}, second join received ${joins[1]?.received}`);
  await leaveRoom(b);
  await microphoneOn(b);
});

test("the other program joins and each hears the other's microphone", async () => {
  await b.evaluate(`[...document.querySelectorAll(".feed .room:not(.preview)")].find((r) => r.querySelector(".intro h3")?.textContent === ${js(TITLE)}).querySelector(".join").click()`);
  await roomTitleIs(b, TITLE);
  assert.equal(service.recorder.bodies("/rooms", "join").at(-1).key, ownRoom().key);
  await a.hears(660);
  await b.hears(440);
});

test("a chat line and a reaction show on both sides", async () => {
  await a.fill(".callView .chat input", "Привет из программы");
  await a.click('.callView .chat button[type="submit"]');
  for (const side of [a, b]) {
    await waitFor(async () => (await logLines(side)).includes("Лера Привет из программы"), { what: "Лера's line" });
  }
  await b.click('.callView .reactions button[aria-label="Реакции"]');
  await b.present(".callView .reactions .emojis button");
  const emoji = await b.textOf(".callView .reactions .emojis button");
  await b.click(".callView .reactions .emojis button");
  for (const side of [a, b]) {
    await waitFor(async () => (await logLines(side)).includes(`Макс ${emoji}`), { what: "Макс's reaction" });
  }
});

test("both vote for one game and both read that everyone chose it", async () => {
  for (const side of [a, b]) {
    await side.click(".votes .gameRow input[aria-label='Dota 2']");
    await side.click(".votes .submitVote");
  }
  for (const side of [a, b]) {
    await side.textIs(".votes h4", "Все выбрали Dota 2");
    await side.until(`document.querySelector(".votes .submitVote").disabled`, "the vote button disabled on the own vote");
  }
  await a.setTheme("dark");
  await a.screenshot("live-room-dark");
  await a.setTheme("light");
  await a.screenshot("live-room-light");
  await a.setTheme("dark");
});

test("a game is gifted to the room's other player", async () => {
  await a.click(".votes .giftLink");
  await a.clickText("dialog[open] button", "Выбрать получателя");
  assert.deepEqual(await a.evaluate(`[...document.querySelectorAll("dialog[open] select option")].map((o) => o.textContent)`), ["Макс"]);
  await a.screenshot("live-room-gift-dark");
  await a.click('dialog[open] button[aria-label="Закрыть"]');
  await a.absent("dialog[open]");
});

test("a room code that cannot be issued says the request did not go, in Russian and in English", async () => {
  const setLanguage = (language) =>
    a.evaluate(`(() => { localStorage.setItem("morvast.language", ${js(language)}); window.dispatchEvent(new Event("morvast:preferences")); })()`);
  for (const [language, button, text] of [["ru", "Добавить по коду", "Не удалось отправить запрос."], ["en", "Invite by code", "Couldn’t send the request."]]) {
    await setLanguage(language);
    // The service does the work and the connection drops before its answer.
    service.hooks.add({ route: "/rooms", action: "inviteRoom", drop: true });
    await a.clickText(".callView .inviteActions button", button);
    await a.textIs('dialog[open] .invitePanel [role="status"]', text, 30000);
    assert.equal(await a.evaluate(`!!document.querySelector("dialog[open] .roomCode")`), false);
    await a.screenshot(`live-room-code-failed-${language}`);
    await a.click("dialog[open] section > div > button.round");
    await a.absent("dialog[open]");
  }
  await setLanguage("ru");
});

test("a room code from one side brings the other back, typed in lower case", async () => {
  await a.clickText(".callView .inviteActions button", "Добавить по коду");
  await a.present("dialog .roomCode");
  const shown = await a.textOf("dialog .roomCode");
  assert.match(shown, /^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
  await a.screenshot("live-room-code-dark");
  await a.click('dialog[open] button[aria-label="Закрыть"]');

  await leaveRoom(b);
  await b.clickText(".feed .feedBar button", "Войти по коду");
  await b.fill("dialog .invitePanel input", ` ${shown.replaceAll("-", " ").toLowerCase()} `);
  await b.click('dialog .invitePanel button[type="submit"]');
  await roomTitleIs(b, TITLE);
  assert.equal(service.recorder.bodies("/rooms", "join").at(-1).roomCode, shown.replaceAll("-", ""));
});

test("switching rooms from the browsing feed leaves the old room before joining the new one", async () => {
  const other = service.act("/rooms", ilya.code, "create", { ...welcome, name: ilya.name, title: "Второй вечер", description: "", purposes: [], tags: [730], capacity: 3 });
  await a.click(".callView button.fold");
  await feedShowsRoom(a, "Второй вечер");
  assert.equal(await a.evaluate(`[...document.querySelectorAll(".feed button")].some((b) => ["Войти по коду", "Создать комнату"].includes(b.textContent.trim()))`), false);
  assert.equal(await a.evaluate(`[...document.querySelectorAll(".feed .room .intro h3")].some((h) => h.textContent === ${js(TITLE)})`), false);
  await a.screenshot("live-feed-browsing-dark");
  await a.clickText(".feed .room:not(.preview) .join", "Сменить комнату");
  await a.textIs("dialog[open] h2", "Сменить комнату?");
  await a.screenshot("live-switch-dialog-dark");
  await a.clickText("dialog[open] button", "Завершить и перейти");
  await roomTitleIs(a, "Второй вечер");
  const asked = (action, key) => service.recorder.requests.findLast((r) => r.route === "/rooms" && r.body?.action === action && r.body.key === key);
  const left = asked("leave", ownRoom().key);
  const joined = asked("join", other.key);
  assert.ok(left?.answered !== undefined && joined && left.answered <= joined.received, `leave answered ${left?.answered}, join received ${joined?.received}`);
  await leaveRoom(a);
  await leaveRoom(b);
});

test("a direct call rings the other side, and answering brings both into one private call", async () => {
  service.act("/social", lera.code, "enable");
  service.act("/social", lera.code, "direct", { people: [max.id] });
  await dialMax();
  await b.present("dialog .ringPanel .answerCall", 15000);
  assert.match(await b.textOf("dialog .ringPanel h3"), /^Лера$/);
  await b.hears(RING_NOTE, { among: true, timeout: 10000 });
  await b.screenshot("live-ring-dark");
  await b.click("dialog .ringPanel .answerCall");
  for (const side of [a, b]) {
    await side.until(`document.querySelector(".callView .pilotLabel")?.textContent.includes("Личный звонок") ?? false`, "the private call's label", 60000);
    assert.equal(await side.evaluate(`!!document.querySelector(".callView .inviteActions")`), false);
  }
  assert.ok(service.recorder.bodies("/rooms", "join").filter((body) => typeof body.directId === "string").length >= 2);
  await b.screenshot("live-direct-call-dark");
  await leaveRoom(b);
  await leaveRoom(a);
});

test("an unanswered ring closes on the callee's side by the end of its limit", async () => {
  const hangups = service.recorder.bodies("/rooms", "hangup").length;
  await dialMax();
  await b.present("dialog .ringPanel .answerCall", 15000);
  const shown = Date.now();
  await b.absent("dialog .ringPanel", 33000);
  const closedAfter = Date.now() - shown;
  assert.ok(closedAfter <= 33000, `closed after ${closedAfter} ms`);
  assert.equal(service.recorder.bodies("/rooms", "hangup").length, hangups, "nobody hung up: the service ended the ring");
  await a.absent("dialog .ringPanel", 10000);
});
