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
let evaluate, until, textOf, textIs;
let click, screenshot, xdotool;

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
  ({ evaluate, until, textOf, textIs } = pageActions(page));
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
