// The demo lobby in the real program, by pointer and keyboard through the window system: filtering the
// rooms, a room's details, joining, voting, switching rooms through the dialog and leaving.
// Pictures of the real window go to the run's output folder for a person to look at.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launch, openWelcomedPage, programWindow } from "./harness.mjs";
import { pageActions } from "./pageActions.mjs";

const executable = process.env.MORVAST_PROGRAM;
const shots = join(process.env.MORVAST_E2E_OUTPUT, "screenshots", "lobby");
let display;
let program;
let page;
let evaluate, until, textOf, textIs, fill, clickText;
let click, screenshot, xdotool;

// The language chosen as the appearance dialog chooses it: stored, then announced to the page.
const setLanguage = (language) =>
  evaluate(`(() => { localStorage.setItem("morvast.language", ${JSON.stringify(language)}); window.dispatchEvent(new Event("morvast:preferences")); })()`);
const nav = (index) => evaluate(`document.querySelectorAll(".app nav button")[${index}].click()`);
const chatLines = () => evaluate(`[...document.querySelectorAll(".lobby .chat .log > p:not(.roomNote)")].map((p) => p.textContent)`);

async function assertFits() {
  const overflow = await evaluate(
    "({ width: document.documentElement.scrollWidth - innerWidth, height: document.documentElement.scrollHeight - innerHeight })",
  );
  assert.deepEqual(overflow, { width: 0, height: 0 }, "the page fits the window");
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  program = await launch(executable, { display: display.display });
  // Past the welcome gate, which its own test covers.
  page = await openWelcomedPage(program, { age: 30, gender: "male" });
  ({ evaluate, until, textOf, textIs, fill, clickText } = pageActions(page));
  await until("!!document.querySelector('.carousel > article.room')", "the rooms feed", 30000);
  ({ click, screenshot, xdotool } = programWindow({ display: display.display, page, shots }));
});

after(async () => {
  page?.close();
  await program?.stop();
  display?.stop();
});

test("the rooms tab lists the seven rooms; the filters narrow it to size 4 and reset it", async () => {
  await textIs(".deckPosition", "1 из 7");
  await assertFits();
  await screenshot("cards");
  await click(".topFilters > button.round");
  await until("!!document.querySelector('dialog[open] select')", "the filter dialog");
  await evaluate("document.querySelector('dialog[open] select').focus()");
  xdotool("key", "Down", "Down", "Down");
  await until("document.querySelector('dialog[open] select').value === '4'", "size 4 chosen");
  await screenshot("filters");
  await click("dialog[open] button.gold");
  await textIs(".deckPosition", "1 из 3");
  assert.equal(await evaluate("document.querySelector('.topFilters > button.round').getAttribute('aria-pressed')"), "true");
  await click(".topFilters > button.round");
  await until("!!document.querySelector('dialog[open] select')", "the filter dialog");
  await click("dialog[open] button[type=button]:not(.round)");
  await textIs(".deckPosition", "1 из 7");
  assert.equal(await evaluate("!!document.querySelector('dialog[open]')"), false);
});

test("horror's details show its facts", async () => {
  await textIs(".carousel > article.room h3", "Хорроры на вечер");
  await click(".carousel > article.room .status .roomMore");
  await until("!!document.querySelector('dialog[open] .roomFacts')", "the details");
  assert.match(await textOf("dialog[open] .infoStatus"), /^Набор открыт · 18\+/);
  assert.equal(await textOf("dialog[open] .meanScore"), "4.7 / 5");
  await screenshot("details");
  xdotool("key", "Escape");
  await until("!document.querySelector('dialog[open]')", "the details to close");
});

test("joining with the pointer seats four, and a vote for Lethal Company counts", async () => {
  await click(".carousel > article.room button.join");
  await textIs("header .roomTitle h2", "Хорроры на вечер");
  assert.equal(await evaluate("document.querySelectorAll('.lobby .faces button.person').length"), 4);
  await assertFits();
  await screenshot("horror");
  await click('.gameRow input[aria-label="Lethal Company"]');
  await click(".submitVote");
  await textIs(".toast", "Ваш голос за Lethal Company");
  const lethal = await evaluate(
    `[...document.querySelectorAll(".gameRow")].find((row) => row.querySelector(".gameName")?.textContent === "Lethal Company").querySelector(".ml-auto").textContent`,
  );
  assert.equal(lethal, "3 голоса");
  await screenshot("voted");
});

test("another room asks first, the dialog switches, and leaving shows the rooms again", async () => {
  await click("header button.fold");
  await until("!!document.querySelector('.activeCall')", "the call bar");
  await textIs(".carousel > article.room h3", "Ферма на двоих");
  await click(".carousel > article.room button.join");
  await until("document.querySelector('dialog[open]')?.getAttribute('aria-label') === 'Перейти в другой звонок?'", "the switch dialog");
  await screenshot("switch");
  await click("dialog[open] button.gold");
  await textIs("header .roomTitle h2", "Ферма на двоих");
  assert.equal(await evaluate("document.querySelectorAll('.lobby .faces button.person').length"), 2);
  await click(".lobby .controls button.coral");
  await textIs(".deckPosition", "1 из 7");
  assert.equal(await evaluate("!!document.querySelector('.lobby, .activeCall')"), false);
  await screenshot("left");
});

// The header, then the call bar, read the call's title in one language, in the other after a switch, and
// in the first again; then the call is left from the bar.
async function titleFollowsLanguage(titles, first, second, shot) {
  await textIs("header .roomTitle h2", titles[first], 10000);
  await setLanguage(second);
  await textIs("header .roomTitle h2", titles[second]);
  await screenshot(`${shot}-header-${second}`);
  await click("header button.fold");
  await textIs(".activeCall button .truncate", titles[second]);
  await setLanguage(first);
  await textIs(".activeCall button .truncate", titles[first]);
  await screenshot(`${shot}-callbar-${first}`);
  await click(".activeCall button.pink");
  await until("!document.querySelector('.activeCall')", "the call left");
  await setLanguage("ru");
}

test("a room's title follows the language in the header and the call bar, and back", async () => {
  await textIs(".carousel > article.room h3", "Хорроры на вечер");
  await click(".carousel > article.room button.join");
  await titleFollowsLanguage({ ru: "Хорроры на вечер", en: "Horror night" }, "ru", "en", "horror");
});

test("the chat shows ratios, versions, prices and builds as written, and blocks a number address in both languages", async () => {
  await click(".carousel > article.room button.join");
  await textIs("header .roomTitle h2", "Хорроры на вечер");
  const everyday = "Картинка 2.35:1 или 2.5:1, клиент v1.2:3, Minecraft 1.20.1/Forge за 4.99/мес, сборка 10.0.19045.3693";
  const addresses = ["127.1:8080/admin", "2130706433/admin", "0x7f.1?x"];
  for (const text of [everyday, ...addresses]) {
    await fill(".lobby .chat form input", text);
    await click(".lobby .chat form button[type=submit]");
  }
  const wanted = ["Лера " + everyday, ...addresses.map(() => "Лера Ссылка заблокирована")];
  await until(
    `JSON.stringify([...document.querySelectorAll(".lobby .chat .log > p:not(.roomNote)")].slice(-${wanted.length}).map((p) => p.textContent)) === ${JSON.stringify(JSON.stringify(wanted))}`,
    "the lines",
  );
  await screenshot("chat-numbers-ru");
  await setLanguage("en");
  await until(
    `[...document.querySelectorAll(".lobby .chat .log > p:not(.roomNote)")].slice(-${addresses.length}).every((p) => p.textContent === "Lera Link blocked")`,
    "the blocked lines in English",
  );
  assert.equal((await chatLines()).at(-wanted.length), `Lera ${everyday}`);
  await screenshot("chat-numbers-en");
  await setLanguage("ru");
  await click(".lobby .controls button.coral");
  await textIs(".deckPosition", "1 из 7");
});

test("a group call started in English reads Night shift, and its Russian title after switching", async () => {
  await setLanguage("en");
  await nav(1);
  await until(`[...document.querySelectorAll(".social .directory button b")].some((b) => b.textContent === "Night shift")`, "the groups in English");
  await clickText(".social .thread button.gold", "Join call");
  await titleFollowsLanguage({ ru: "Ночная смена", en: "Night shift" }, "en", "ru", "group-call");
});

test("the group settings saved untouched in English keep the group's title in both languages", async () => {
  await setLanguage("en");
  await nav(1);
  await click('.social .topic button.round[aria-label="Group settings"]');
  await until(`document.querySelector("dialog[open] input[maxlength]")?.value === "Night shift"`, "the name field");
  await screenshot("group-settings-en");
  // The save button lies below the dialog's fold: pressed on the page, not by the pointer.
  await evaluate(`document.querySelector('dialog[open] button[type="submit"]').click()`);
  await until("!document.querySelector('dialog[open]')", "the dialog closed");
  assert.equal(await evaluate(`JSON.parse(localStorage.getItem("morvast.demo.groups"))[0].title`), "Ночная смена");
  await textIs(".social .thread .topic h2", "Night shift");
  await setLanguage("ru");
  await textIs(".social .thread .topic h2", "Ночная смена");
});

test("a direct call with Katya is titled by her name in the language of the moment", async () => {
  await nav(2);
  await until(`[...document.querySelectorAll(".social .directory button b")].some((b) => b.textContent === "Катя")`, "the direct list");
  await evaluate(`(() => {
    const katya = [...document.querySelectorAll(".social .directory button")].find((b) => b.querySelector("b")?.textContent === "Катя");
    const box = katya.getBoundingClientRect();
    katya.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.x + 10, clientY: box.y + 10 }));
  })()`);
  await click(".callContact");
  await titleFollowsLanguage({ ru: "Катя", en: "Katya" }, "ru", "en", "direct-call");
});
