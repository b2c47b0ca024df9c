// The test build against the voice service for tests: live login, messaging enabled, a conversation
// with the seeded player in text and pictures through the real proxy, and links screened both ways.
// Runs in a network namespace of its own (CTest): the service binds the voice host's fixed port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launchTestBuild, openWelcomedPage } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { seededPlayers } from "../voice-service/src/store.mjs";

const [lera, max] = seededPlayers;
const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots");
let display;
let service;
let program;
let page;
let evaluate, until, present, click, fill, screenshot;

const js = (value) => JSON.stringify(value);
const submitComposer = () => click('.pilot .compose button[type="submit"]');
// A picture drawn in the page, handed to the composer's file field as a picked PNG.
const attachPicture = (width, height, colour) =>
  evaluate(`(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = ${width};
    canvas.height = ${height};
    const context = canvas.getContext("2d");
    context.fillStyle = ${js(colour)};
    context.fillRect(0, 0, ${width}, ${height});
    context.fillStyle = "white";
    context.fillRect(${width / 4}, ${height / 4}, ${width / 2}, ${height / 2});
    const blob = await new Promise((done) => canvas.toBlob(done, "image/png"));
    const input = document.querySelector('.pilot .compose input[type="file"]');
    const files = new DataTransfer();
    files.items.add(new File([blob], "picture.png", { type: "image/png" }));
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  })()`);

const thread = () => service.store.threads.find((t) => !t.group && t.participants.includes(lera.id) && t.participants.includes(max.id));
const lastPost = () => thread()?.posts.at(-1);

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  program = await launchTestBuild({ display: display.display });
  page = await openWelcomedPage(program, { age: 27, gender: "female" });
  ({ evaluate, until, present, click, fill, screenshot } = pageActions(page, { shots }));
  await present(".app header");
});

after(async () => {
  page?.close();
  await program?.stop();
  await service?.close();
  display?.stop();
});

test("the demo messages tab keeps what the user writes on the device", async () => {
  await evaluate(`document.querySelectorAll(".app nav button")[2].click()`);
  await present(".social .thread .compose");
  await fill(".social .compose input[type=text]", "Привет из демо");
  await click('.social .compose button[type="submit"]');
  await until(`JSON.parse(localStorage.getItem("morvast.demo.dialogs.v1") ?? "{}").anya?.at(-1)?.text === "Привет из демо"`, "the demo message stored");
  await present(".social .history .line.mine");
  await screenshot("messaging-demo-ru");
  await evaluate(`document.querySelectorAll(".app nav button")[0].click()`);
  await present("button.pilotButton");
});

// A picture drawn in the page, as base64 WebP without its prefix.
const drawnPicture = (colour) => `(() => {
  const canvas = document.createElement("canvas");
  canvas.width = 120;
  canvas.height = 80;
  const context = canvas.getContext("2d");
  context.fillStyle = ${js(colour)};
  context.fillRect(0, 0, 120, 80);
  return canvas.toDataURL("image/webp", 0.86).split(",")[1];
})()`;
// The keys the page's picture database holds.
const pictureKeys = () =>
  evaluate(`new Promise((done, fail) => {
    const open = indexedDB.open("morvast.demo.pictures", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("pictures");
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction("pictures").objectStore("pictures").getAllKeys();
      keys.onsuccess = () => { open.result.close(); done(keys.result.sort()); };
    };
  })`);

test("a new message in a 70-line demo thread keeps the loaded picture's element and reads no picture again", async () => {
  // Seventy stored lines with Катя, a picture in line 65, kept in the page's picture database.
  await evaluate(`(async () => {
    const picture = ${drawnPicture("#40a070")};
    await new Promise((done, fail) => {
      const open = indexedDB.open("morvast.demo.pictures", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("pictures");
      open.onerror = () => fail(open.error);
      open.onsuccess = () => {
        const put = open.result.transaction("pictures", "readwrite");
        put.objectStore("pictures").put(picture, "e2e-long-thread");
        put.oncomplete = () => { open.result.close(); done(); };
        put.onerror = () => fail(put.error);
      };
    });
    const start = Math.floor(Date.now() / 1000) - 3600;
    const lines = Array.from({ length: 70 }, (_, i) => ({
      from: i % 2 ? "lera" : "katya", text: "строка " + (i + 1), created: start + i, time: "12:00",
      ...(i === 64 ? { photo: "e2e-long-thread" } : {}),
    }));
    const dialogs = JSON.parse(localStorage.getItem("morvast.demo.dialogs.v1") ?? "{}");
    dialogs.katya = lines;
    localStorage.setItem("morvast.demo.dialogs.v1", JSON.stringify(dialogs));
    window.dispatchEvent(new Event("morvast:preferences"));
  })()`);
  await evaluate(`document.querySelectorAll(".app nav button")[2].click()`);
  await until(`(() => {
    const katya = [...document.querySelectorAll(".social .directory button")].find((b) => b.querySelector("b")?.textContent === "Катя");
    katya?.click();
    return !!katya;
  })()`, "Катя in the direct list");
  const picture = '.social .history .line[data-message-id="65"] .sentPicture img';
  await present(picture);
  // Every read of the picture database opens it; from now on none may happen.
  await evaluate(`(() => {
    document.querySelector(${js(picture)}).__kept = true;
    window.__pictureOpens = 0;
    const open = indexedDB.open.bind(indexedDB);
    indexedDB.open = (...args) => { window.__pictureOpens += 1; return open(...args); };
  })()`);
  await fill(".social .compose input[type=text]", "ещё одна строка");
  await click('.social .compose button[type="submit"]');
  await present('.social .history .line.mine[data-message-id="71"]');
  const after = await evaluate(`({
    first: document.querySelector(".social .history .line")?.dataset.messageId,
    kept: document.querySelector(${js(picture)})?.__kept === true,
    opens: window.__pictureOpens,
  })`);
  assert.deepEqual(after, { first: "12", kept: true, opens: 0 });
  await screenshot("messaging-demo-long-thread");
  await evaluate(`document.querySelectorAll(".app nav button")[0].click()`);
  await present("button.pilotButton");
});

test("a demo group photo whose badge cannot be written keeps the previous photo and leaves no picture behind", async () => {
  await evaluate(`document.querySelectorAll(".app nav button")[1].click()`);
  await present(".social .thread .topic .changeBadge");
  const pick = (colour) =>
    evaluate(`(async () => {
      const bytes = Uint8Array.from(atob(${drawnPicture(colour)}), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], "photo.webp", { type: "image/webp" }));
      const input = document.querySelector(".social .thread .topic input[type=file]");
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    })()`);
  const badge = () => evaluate(`JSON.parse(localStorage.getItem("morvast.demo.badges") ?? "{}").night ?? ""`);
  await pick("#c04080");
  await until(`!!JSON.parse(localStorage.getItem("morvast.demo.badges") ?? "{}").night && !!document.querySelector(".social .thread .topic .badgeImage img")`, "the first photo");
  const first = await badge();
  assert.deepEqual(await pictureKeys(), [first, "e2e-long-thread"].sort());
  await evaluate(`(() => {
    window.__setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "morvast.demo.badges") throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return window.__setItem.call(this, key, value);
    };
  })()`);
  await pick("#3060c0");
  await present('.social .thread .topic .toast[role="alert"]');
  await until(`!document.querySelector(".social .thread .topic .changeBadge").disabled`, "the photo control free again");
  await evaluate(`Storage.prototype.setItem = window.__setItem`);
  assert.equal(await badge(), first);
  assert.deepEqual(await pictureKeys(), [first, "e2e-long-thread"].sort());
  await screenshot("messaging-demo-photo-refused");
  await click('.social .thread .topic .toast[role="alert"]');
  await evaluate(`document.querySelectorAll(".app nav button")[0].click()`);
  await present("button.pilotButton");
});

test("log in with the invitation code and enable messaging", async () => {
  await click("button.pilotButton");
  await fill(".invite input[required]", "Лера");
  await fill('.invite input[type="password"]', lera.code.toLowerCase());
  await click('.invite button[type="submit"]');
  await present(".pilot nav");
  assert.deepEqual(service.recorder.bodies("/rooms", "login"), [{ age: 27, gender: "female", action: "login", code: lera.code, name: "Лера" }]);

  await evaluate(`document.querySelectorAll(".pilot nav button")[2].click()`);
  await click(".chatIntro button.gold");
  await present(".pilot .social");
  assert.equal(service.store.players[0].joined, true);
  await click('.pilot .directory .startChat');
  await click("dialog .chatPeople button");
  await click('dialog button[type="submit"]');
  await present(".pilot .thread .compose");
  assert.ok(thread(), "a direct thread with the seeded player");
});

test("send and receive text", async () => {
  await fill(".pilot .compose input[type=text]", "Привет из программы");
  await submitComposer();
  await waitFor(() => lastPost()?.text === "Привет из программы", { what: "the post at the service" });
  service.act("/social", max.code, "send", { thread: thread().id, text: "Привет, Лера!", nonce: "e2e-reply" });
  await until(`[...document.querySelectorAll(".pilot .history .line:not(.mine) p")].some((p) => p.textContent.includes("Привет, Лера!"))`, "the reply in the thread");
});

test("send and receive a picture", async () => {
  await attachPicture(320, 200, "#d04070");
  await present(".pilot .attachment img");
  await submitComposer();
  await waitFor(() => lastPost()?.photo, { what: "the picture at the service" });
  const photo = lastPost().photo;
  await present(".pilot .history .line.mine:last-child .sentPicture img");
  service.act("/social", max.code, "send", { thread: thread().id, text: "", photo, nonce: "e2e-picture" });
  await present(".pilot .history .line:not(.mine):last-child .sentPicture img");
  const size = await evaluate(`(() => {
    const image = document.querySelector(".pilot .history .line:not(.mine):last-child .sentPicture img");
    return [image.naturalWidth, image.naturalHeight];
  })()`);
  assert.deepEqual(size, [320, 200]);
});

test("a typed disallowed link goes out as the blocked text alone; one sent to us shows as blocked", async () => {
  await attachPicture(80, 80, "#3060c0");
  await present(".pilot .attachment img");
  await fill(".pilot .compose input[type=text]", "забирай скины на http://skins.example/free");
  await submitComposer();
  await waitFor(() => lastPost()?.text === "Ссылка заблокирована", { what: "the blocked text at the service" });
  assert.equal(lastPost().photo, "", "the picture is dropped");
  assert.deepEqual(
    service.recorder.bodies("/social", "send").at(-1),
    { thread: thread().id, text: "Ссылка заблокирована", photo: "", nonce: service.recorder.bodies("/social", "send").at(-1).nonce, code: lera.code, action: "send" },
  );
  service.act("/social", max.code, "send", { thread: thread().id, text: "го на steam-gift.example", nonce: "e2e-link" });
  await until(`document.querySelector(".pilot .history .line:not(.mine):last-child p")?.firstChild?.textContent === "Ссылка заблокирована"`, "the received link blocked");
  await screenshot("messaging-live-ru");
  await evaluate(`localStorage.setItem("morvast.language", "en"); window.dispatchEvent(new Event("morvast:preferences"))`);
  await until(`document.querySelector(".pilot .history .line:not(.mine):last-child p")?.firstChild?.textContent === "Link blocked"`, "the blocked text in English");
  await screenshot("messaging-live-en");
});

// The voice module's messages tab, then the thread whose directory entry names the title.
async function openLiveThread(title) {
  await evaluate(`document.querySelectorAll(".pilot nav button")[1].click()`);
  await until(`(() => {
    const thread = [...document.querySelectorAll(".pilot .directory .threads button")].find((b) => b.textContent.includes(${js(title)}));
    thread?.click();
    return !!thread;
  })()`, `"${title}" in the directory`);
}

test("earlier lines shown by the earlier button are reported read once seen", async () => {
  const group = service.act("/social", lera.code, "create", { title: "Архив", people: [max.id] }).thread;
  for (let i = 1; i <= 70; i += 1) service.act("/social", max.code, "send", { thread: group, text: `архив ${i}`, nonce: `archive-${i}` });
  const first = service.store.threads.find((t) => t.id === group).posts[0].id;
  await evaluate(`localStorage.setItem("morvast.language", "ru"); window.dispatchEvent(new Event("morvast:preferences"))`);
  await openLiveThread("Архив");
  await until(`document.querySelectorAll(".pilot .history .line").length === 50`, "the first page of the history");
  await click(".pilot .history .previous");
  await until(`document.querySelectorAll(".pilot .history .line").length === 70`, "the earlier lines");
  await evaluate(`document.querySelector(".pilot .history").scrollTop = 0`);
  await waitFor(() => service.recorder.bodies("/social", "read").some((b) => b.thread === group && b.ids.includes(first)), { what: "the first line reported read" });
  await screenshot("messaging-live-earlier-read");
});

test("in the live group settings the photo waits while an admin change runs, as rename and admin do", async () => {
  await evaluate(`localStorage.setItem("morvast.language", "ru"); window.dispatchEvent(new Event("morvast:preferences"))`);
  service.act("/social", lera.code, "create", { title: "Настройки", people: [max.id] });
  await openLiveThread("Настройки");
  await click('.pilot .thread .topic button.round[aria-label="Настройки группы"]');
  await present("dialog[open] .changeBadge");
  service.hooks.add({ route: "/social", action: "admin", delayMs: 2500 });
  await evaluate(`[...document.querySelectorAll("dialog[open] .members button")].find((b) => b.textContent === "Назначить админом").click()`);
  const controls = `(() => {
    const dialog = document.querySelector("dialog[open]");
    return [dialog.querySelector(".changeBadge"), dialog.querySelector('form button[type="submit"]'), ...dialog.querySelectorAll(".members button")].map((b) => b.disabled);
  })()`;
  await until(`${controls}.every(Boolean)`, "every action waiting");
  await screenshot("messaging-live-group-settings-busy");
  await until(`${controls}.every((disabled) => !disabled)`, "every action free again", 10000);
  assert.ok(await evaluate(`[...document.querySelectorAll("dialog[open] .members button")].some((b) => b.textContent === "Снять права")`));
  await click('dialog[open] button[aria-label="Закрыть"]');
});

test("every request reached the service without the proxy's token and without a preflight", () => {
  assert.deepEqual(service.recorder.violations(), []);
  assert.ok(service.recorder.requests.length > 5);
  assert.ok(service.recorder.requests.every((r) => r.method === "POST" && (r.route === "/rooms" || r.route === "/social")));
});
