// The Steam views in the test build against the Steam double's process: interest matching of the rooms
// feed from the profile page the double serves (recent game, private profile, an outage and a retry),
// the game panel's preview with its screenshots (served here by DevTools request interception), the
// store links of the panel and of the gift dialog, and the store lists of the vote panel.
// Runs in a network of its own (CTest): the double's port is fixed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launchTestBuild, openMainPage, startSteamDouble } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots", "steam");
// The pages' own Steam hosts: the pages read links and pictures by these names wherever a page came from.
const STORE = "store.steampowered.com";
const IMAGES = "cdn.steamstatic.com";
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAABAAAAAJCAIAAAC0SDtlAAAAF0lEQVR42mP8z0AaYBzVMKphVMPQ1QAAc+QR/1lYQzsAAAAASUVORK5CYII=",
  "base64",
).toString("base64");
let display;
let steam;
let program;
let page;
let evaluate, until, textOf, textIs, clickText, screenshot;
const pictures = [];

const profilePage = (...games) => `<!DOCTYPE html><html><body><div class="profile_header">Лера</div>
<div class="recent_games">${games
  .map((id) => `<div class="recent_game"><div class="game_info"><div class="game_name"><a class="whiteLink" href="https://${STORE}/app/${id}">Game</a></div></div></div>`)
  .join("\n")}</div></body></html>`;

// Presses a button by its text inside the element the selector finds.
const press = (within, label) => clickText(`${within} button`, label);

// The centre of an element in the page's own pixels, for input events sent over DevTools.
const centre = (expression) =>
  until(
    `(() => {
      const element = ${expression};
      if (!element) return false;
      const box = element.getBoundingClientRect();
      return box.width > 0 ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : false;
    })()`,
    expression,
  );
const mouse = (type, { x, y }, extra = {}) => page.send("Input.dispatchMouseEvent", { type, x, y, ...extra });

before(async () => {
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  steam = await startSteamDouble();
  program = await launchTestBuild({ display: display.display });
  page = await openMainPage(program);
  ({ evaluate, until, textOf, textIs, clickText, screenshot } = pageActions(page, { shots }));
  page.on(async (message) => {
    if (message.method !== "Fetch.requestPaused") return;
    pictures.push(message.params.request.url);
    await page.send("Fetch.fulfillRequest", {
      requestId: message.params.requestId,
      responseCode: 200,
      responseHeaders: [{ name: "Content-Type", value: "image/png" }],
      body: PNG,
    });
  });
  await page.send("Fetch.enable", { patterns: [{ urlPattern: `https://${IMAGES}/*` }] });
  const profile = { name: "Лера", age: 30, country: "", about: "", likes: [], steam: "id/lera" };
  await evaluate(`localStorage.setItem("morvast.intro.v1", '{"age":30,"gender":"female"}');
    localStorage.setItem("morvast.profile.v1", ${JSON.stringify(JSON.stringify(profile))}); location.reload()`).catch(() => {});
  await until("!!document.querySelector('.carousel > article.room')", "the rooms feed", 30000);
});

after(async () => {
  page?.close();
  await program?.stop();
  await steam?.stop();
  display?.stop();
});

test("a Steam link: the interest tab puts the room of the double's recent game first", async () => {
  await steam.serve("/id/lera/", { body: profilePage(105600) });
  await press(".interestTabs", "По интересам");
  await textIs(".carousel > article.room h3", "Копаем до утра");
  assert.match(await textOf(".carousel > article.room .status"), /Вы недавно играли/);
  assert.equal(await textOf(".feedStatus"), "Комнаты · демо");
  assert.ok((await steam.requests()).includes("/id/lera/?l=english"));
  await screenshot("interest-recent");
});

test("a private profile: the notice, and the privacy button opens the settings address", async () => {
  await steam.serve("/id/lera/", { body: '<div class="profile_header"></div><div class="profile_private_info">This profile is private.</div>' });
  await press(".interestTabs", "Общие");
  await press(".interestTabs", "По интересам");
  await textIs(".interestNotice h2", "Профиль Steam скрыт");
  await screenshot("interest-private");
  await press(".interestNotice", "Приватность Steam");
  await waitFor(() => program.opened().includes(`https://127.0.0.1:${steam.port}/my/edit/settings/`), {
    what: "the privacy settings opened",
  });
});

test("an outage: the error notice, then a retry lists the rooms", async () => {
  await steam.serve("/id/lera/", { status: 503, body: "Service Unavailable" });
  await press(".interestTabs", "Общие");
  await press(".interestTabs", "По интересам");
  await textIs(".interestNotice h2", "Не удалось получить игры");
  await steam.serve("/id/lera/", { body: profilePage(413150) });
  await press(".interestNotice", "Повторить");
  await textIs(".carousel > article.room h3", "Ферма на двоих");
  await press(".interestTabs", "Общие");
});

test("the game panel: the built-in description and three screenshots, then the store", async () => {
  const shotsOf = (id) => [1, 2, 3, 4].map((n) => ({ path_thumbnail: `https://${IMAGES}/store_item_assets/steam/apps/${id}/ss_${n}.600x338.jpg` }));
  await steam.serve("/api/appdetails", {
    body: JSON.stringify({ 3241660: { success: true, data: { short_description: "Store text", screenshots: shotsOf(3241660) } } }),
    headers: { "Content-Type": "application/json" },
  });
  await textIs(".carousel > article.room h3", "Хорроры на вечер");
  await evaluate("document.querySelector('.carousel > article.room button.join').click()");
  await until("!!document.querySelector('.votes .gameRow .peekTarget')", "the vote panel");
  const icon = await centre(`[...document.querySelectorAll(".gameRow")].find((row) => row.textContent.includes("R.E.P.O.")).querySelector(".peekTarget")`);
  await mouse("mouseMoved", icon);
  await until("document.querySelectorAll('.popover.peek .screens img').length === 3", "three screenshots");
  assert.equal(
    await textOf(".popover.peek p"),
    "Вынесите хрупкие ценности из заброшенных зданий. Тише, монстры слышат вас.",
  );
  await until("[...document.querySelectorAll('.popover.peek .screens img')].every((img) => img.complete && img.naturalWidth > 0)", "the screenshots loaded");
  assert.deepEqual(pictures.slice(0, 3), shotsOf(3241660).slice(0, 3).map((s) => s.path_thumbnail));
  await screenshot("game-preview");

  await mouse("mousePressed", icon, { button: "right", clickCount: 1 });
  await mouse("mouseReleased", icon, { button: "right", clickCount: 1 });
  await until("document.querySelector('.popover')?.getAttribute('role') === 'dialog'", "the action panel");
  await press(".popover", "Перейти в магазин Steam");
  await waitFor(() => program.opened().includes(`https://127.0.0.1:${steam.port}/app/3241660/`), { what: "the store page opened" });
  await until("!document.querySelector('.popover')", "the panel closed");
});

test("in English the game panel shows the game's English description", async () => {
  await mouse("mouseMoved", { x: 5, y: 5 });
  await until("!document.querySelector('.popover')", "no panel");
  await evaluate(`localStorage.setItem("morvast.language", "en"); window.dispatchEvent(new Event("morvast:preferences"))`);
  const icon = await centre(`[...document.querySelectorAll(".gameRow")].find((row) => row.textContent.includes("Lethal Company")).querySelector(".peekTarget")`);
  await mouse("mouseMoved", icon);
  await textIs(".popover.peek p", "Collect scrap on abandoned moons and make it back to your ship before dark.");
  await screenshot("game-preview-en");
  await mouse("mouseMoved", { x: 5, y: 5 });
  await until("!document.querySelector('.popover')", "the panel closed");
  await evaluate(`localStorage.setItem("morvast.language", "ru"); window.dispatchEvent(new Event("morvast:preferences"))`);
});

test("the gift dialog for the game Max lacks opens its store page", async () => {
  await press(".gameRow.missing", "Подарить");
  await until("!!document.querySelector('dialog[open] .topic')", "the gift dialog");
  assert.equal(await textOf("dialog[open] .topic b"), "Raft");
  assert.deepEqual(await evaluate("[...document.querySelectorAll('dialog[open] option')].map((o) => o.textContent)"), ["Макс"]);
  await screenshot("gift");
  await press("dialog[open]", "Открыть магазин Steam");
  await until("!document.querySelector('dialog[open]')", "the gift dialog closed");
  await waitFor(() => program.opened().at(-1) === `https://127.0.0.1:${steam.port}/app/648800/`, {
    what: "the gift's store page opened",
  });
});

test("a store link that cannot open keeps the game panel and the gift dialog open, each with its note", async () => {
  program.setOpener({ status: 3 });
  try {
    const icon = await centre(`[...document.querySelectorAll(".gameRow")].find((row) => row.textContent.includes("R.E.P.O.")).querySelector(".peekTarget")`);
    await mouse("mousePressed", icon, { button: "right", clickCount: 1 });
    await mouse("mouseReleased", icon, { button: "right", clickCount: 1 });
    await until("document.querySelector('.popover')?.getAttribute('role') === 'dialog'", "the action panel");
    await press(".popover", "Перейти в магазин Steam");
    await textIs(".popover [role=alert]", "Не удалось открыть магазин.");
    assert.equal(program.opened().at(-1), `https://127.0.0.1:${steam.port}/app/3241660/`);
    await screenshot("store-link-failed");
    await page.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await until("!document.querySelector('.popover')", "the panel closed");

    await press(".gameRow.missing", "Подарить");
    await until("!!document.querySelector('dialog[open] .topic')", "the gift dialog");
    await press("dialog[open]", "Открыть магазин Steam");
    await textIs("dialog[open] [role=alert]", "Не удалось открыть Steam");
    assert.equal(program.opened().at(-1), `https://127.0.0.1:${steam.port}/app/648800/`);
    await screenshot("gift-failed");
    await evaluate(`document.querySelector('dialog[open] button[aria-label="Закрыть"]').click()`);
    await until("!document.querySelector('dialog[open]')", "the gift dialog closed");
  } finally {
    program.setOpener();
  }
});

test("the store lists of the vote panel show the double's rows", async () => {
  const rows = [
    '<a href="#" data-ds-appid="570" class="search_result_row"><span class="title">Tower Brawl &amp; Friends</span><div class="search_discount_block" data-discount="40"></div></a>',
    '<a href="#" data-ds-appid="730" class="search_result_row"><span class="title">Crossfire Range</span><div class="search_discount_block" data-discount="0"></div></a>',
  ].join("\n");
  await steam.serve("/search/results/", { body: JSON.stringify({ success: 1, results_html: rows }), headers: { "Content-Type": "application/json" } });
  await press(".votes", "Скидки Steam");
  await until("!!document.querySelector('.votes .steamList button')", "the sale list");
  assert.deepEqual(
    await evaluate("[...document.querySelectorAll('.votes .steamList button')].map((b) => b.textContent)"),
    ["Tower Brawl & Friends−40%"],
  );
  assert.ok((await steam.requests()).some((r) => r.startsWith("/search/results/?") && r.endsWith("specials=1")));
  await screenshot("sale-list");
});
