// Switching rooms during a live call in the test build, beside a fresh join measured in the same run.
// Each round joins the room at the front of the feed's cards (the baseline: its "Подключиться" to
// ready), then switches from the browsing feed to the other room ("Завершить и перейти" to ready), then
// leaves. Both presses are timed inside the page to the same mark: the call view showing the target
// room with its in-call controls, which the session draws only once the service acknowledged `ready`.
import { issueCertificate } from "../../tests/voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../../tests/voice-service/src/service.mjs";
import { seededPlayers } from "../../tests/voice-service/src/store.mjs";
import { launch, openWelcomedPage, startDisplay } from "../../tests/e2e/harness.mjs";
import { pageActions } from "../../tests/e2e/pageActions.mjs";
import { waitFor } from "../../tests/e2e/cdp.mjs";

const ROUNDS = 18;
const WARM_UP = 2;
const READY_LIMIT_MS = 30_000;
const WELCOME = { age: 27, gender: "female" };
const [lera, max, ilya] = seededPlayers;
const js = (value) => JSON.stringify(value);

// The front card of the feed's carousel (its neighbours are inert previews), when it shows that room.
const cardButton = (title) => `(() => {
  const card = document.querySelector(".feed .room:not(.preview)");
  return card?.querySelector(".intro h3")?.textContent === ${js(title)} ? card.querySelector(".join") : null;
})`;
// The title of the front room while its button joins from the feed, not from a call.
const joinableFront = `(() => {
  const card = document.querySelector(".feed .room:not(.preview)");
  return card?.querySelector(".join")?.textContent.trim() === "Подключиться" ? card.querySelector(".intro h3")?.textContent : undefined;
})()`;

const switchButton = `(() => [...document.querySelectorAll("dialog[open] button")].find((b) => b.textContent.trim() === "Завершить и перейти") ?? null)`;

// Presses the button that the expression finds and resolves with the ms until the call view shows the
// room titled so, connected. A DOM observer notices the mark at the mutation that makes it true.
const pressToReady = (button, title) => `(async () => {
  const ready = () =>
    document.querySelector(".callView:not([hidden]) .roomTitle h2")?.textContent === ${js(title)} &&
    !!document.querySelector(".callView:not([hidden]) button.fold");
  const target = ${button}();
  if (!target || target.disabled) throw new Error("nothing to press for " + ${js(title)});
  if (ready()) throw new Error("already in " + ${js(title)});
  const reached = new Promise((resolve, reject) => {
    const observer = new MutationObserver(() => {
      if (!ready()) return;
      observer.disconnect();
      clearTimeout(limit);
      resolve(performance.now());
    });
    const limit = setTimeout(() => {
      observer.disconnect();
      reject(new Error("not ready in " + ${js(title)} + ": " + (document.querySelector(".pilot .toast")?.textContent ?? "no message")));
    }, ${READY_LIMIT_MS});
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  const start = performance.now();
  target.click();
  return (await reached) - start;
})()`;

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

function openRooms(service) {
  const create = (player, title, tags) => {
    const grant = service.act("/rooms", player.code, "create", { ...WELCOME, name: player.name, title, description: "", purposes: ["company"], tags, capacity: 4 });
    if (typeof grant.key !== "string") throw new Error(`the service refused the room ${title}: ${grant.error}`);
    return title;
  };
  return [create(max, "Вечер в Dota", [570]), create(ilya, "Второй вечер", [730])];
}

async function logIn(page) {
  const act = pageActions(page);
  await act.click("button.pilotButton");
  await act.fill(".invite input[required]", lera.name);
  await act.fill('.invite input[type="password"]', lera.code);
  await act.click('.invite button[type="submit"]');
  await act.present(".feed .feedBar");
  return act;
}

// One round: a fresh join of the front room, a switch to the other one, and the user's leave, settled at
// the service.
async function round(page, act, service, rooms) {
  const from = await act.until(
    `(() => { const title = ${joinableFront}; return ${js(rooms)}.includes(title) && title; })()`,
    "a room at the front of the feed",
    15_000,
  );
  const to = rooms.find((title) => title !== from);
  const join = await page.evaluate(pressToReady(cardButton(from), from));
  await act.click(".callView button.fold");
  await act.until(`${cardButton(to)}()?.textContent.trim() === "Сменить комнату"`, `the browsing card of ${to}`, 15_000);
  await page.evaluate(`${cardButton(to)}().click()`);
  await act.until(`!!${switchButton}()`, "the switch dialog");
  const switched = await page.evaluate(pressToReady(switchButton, to));
  const leaves = service.recorder.bodies("/rooms", "leave").length;
  await act.clickText(".callView .controls button", "Выйти");
  await act.present(".feed .feedBar", 15_000);
  await waitFor(() => service.recorder.bodies("/rooms", "leave").length > leaves, { what: "the leave at the service", interval: 20 });
  // The reply of the leave reaches the page; the next join then waits for nothing of this room.
  await pause(300);
  return { join, switched };
}

/** The p50 and p90 of switching rooms and of a fresh join, interleaved in one run of the test build. */
export async function switchFigures(testProgram) {
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  const service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  const display = await startDisplay();
  let program;
  let page;
  try {
    const rooms = openRooms(service);
    program = await launch(testProgram, { display: display.display });
    page = await openWelcomedPage(program, WELCOME);
    const act = await logIn(page);
    const joins = [];
    const switches = [];
    for (let i = 0; i < WARM_UP + ROUNDS; i += 1) {
      const { join, switched } = await round(page, act, service, rooms);
      if (i < WARM_UP) continue;
      joins.push(join);
      switches.push(switched);
    }
    return { switches, joins };
  } finally {
    page?.close();
    await program?.stop();
    display.stop();
    await service.close();
  }
}
