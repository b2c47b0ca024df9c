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

test("every request reached the service without the proxy's token and without a preflight", () => {
  assert.deepEqual(service.recorder.violations(), []);
  assert.ok(service.recorder.requests.length > 5);
  assert.ok(service.recorder.requests.every((r) => r.method === "POST" && (r.route === "/rooms" || r.route === "/social")));
});
