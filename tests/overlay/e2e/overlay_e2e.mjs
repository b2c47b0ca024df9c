// The overlay end to end: the real program under Xvfb with openbox. The main page sends a roster,
// a game window comes to front, and the overlay window must appear on the game's monitor, topmost,
// click-through and unfocused, with the roster on its page and the page's paint on screen; the
// main window in front hides it.
// Usage: node --experimental-websocket overlay_e2e.mjs <program> <x_probe>
import assert from "node:assert/strict";
import { waitFor } from "../../e2e/cdp.mjs";
import { MAIN_TITLE, OVERLAY_TITLE, runSession } from "./program_session.mjs";

// Where the overlay belongs on a 1920x1080 monitor at the window's scale (QT_SCALE_FACTOR).
const EXPECTED = {
  1: { x: 0, y: 166, width: 100, height: 640 },
  1.5: { x: 0, y: 33, width: 150, height: 907 },
}[Number(process.env.QT_SCALE_FACTOR ?? 1)];
// A colour nothing else on the display has, painted over the whole overlay page.
const PAINT = "fa1482";
const PAINT_PAGE = `(() => {
  const cover = document.createElement("div");
  cover.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:#${PAINT}";
  document.body.append(cover);
  return new Promise((resolve) => requestAnimationFrame(() => resolve(true)));
})()`;
const ROSTER = [
  { id: "self", name: "Лера", avatar: "lera" },
  { id: "max", name: "Max", wave: [0.5, 0.2, 0.7, 0.1] },
  7,
];

async function run(session) {
  assert.ok(EXPECTED, `no expected placement for QT_SCALE_FACTOR=${process.env.QT_SCALE_FACTOR}`);
  const mainPage = await session.page("index.html");
  const answer = await mainPage.evaluate(
    `window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(ROSTER)} })`,
  );
  assert.equal(answer, null);
  const mainWindow = await waitFor(() => session.windowByTitle(MAIN_TITLE), { what: "the main window" });

  // A roster alone, with the main window in front, neither builds nor shows the overlay.
  await new Promise((resolve) => setTimeout(resolve, 800));
  assert.equal(session.windowByTitle(OVERLAY_TITLE), null, "overlay built over the main window");

  const gameWindow = await session.startGame("UnityWndClass");
  const overlayWindow = await session.overlayOnScreen();
  // The toolkit maps the window at its own rounding of the size; the exact one follows.
  const rectangle = (w) => ({ x: w.x, y: w.y, width: w.width, height: w.height });
  const atExpected = () => {
    const w = session.inspect(overlayWindow);
    return JSON.stringify(rectangle(w)) === JSON.stringify(EXPECTED) ? w : null;
  };
  await waitFor(atExpected, { what: "the overlay at its rectangle" }).catch(() => {});
  const placed = session.inspect(overlayWindow);
  assert.deepEqual(rectangle(placed), EXPECTED, "overlay rectangle on a 1920x1080 monitor");
  assert.equal(placed.above, true, "overlay kept above other windows");
  assert.equal(placed.top_of_stack, true, "overlay on top of the stacking order");
  assert.equal(placed.input_rects, 0, "overlay takes no pointer input");
  assert.equal(String(placed.active), gameWindow, "the game stays the active window");
  assert.equal(String(placed.focus), gameWindow, "the game keeps the input focus");

  // The overlay page binds a channel through its own bridge and gets the roster at once. The page
  // binds its own at start-up and draws what arrives; the test's channel then takes its place.
  const overlayPage = await session.page("overlay.html");
  await waitFor(() => overlayPage.evaluate(`document.querySelectorAll(".roster > .member").length === 2`), {
    what: "the page's own drawing of the roster",
  });
  const bound = await overlayPage.evaluate(`(async () => {
    window.__rosters = [];
    const channel = new window.__MORVAST_IPC__.Channel((list) => window.__rosters.push(list));
    return [window.__MORVAST_IPC__.label, await window.__MORVAST_IPC__.invoke("bind_overlay", { channel })];
  })()`);
  assert.deepEqual(bound, ["overlay", null]);
  const rosters = (count) =>
    waitFor(
      async () => {
        const list = await overlayPage.evaluate("window.__rosters");
        return list.length >= count ? list : null;
      },
      { what: `${count} rosters on the overlay page` },
    );
  assert.deepEqual(await rosters(1), [ROSTER]);

  // What the page paints is on screen over the overlay's whole rectangle, and nowhere beside it.
  const { x, y, width, height } = EXPECTED;
  const inside = [
    [x + 2, y + 2],
    [x + (width >> 1), y + (height >> 1)],
    [x + width - 3, y + height - 3],
  ];
  const beside = [
    [x + width + 3, y + (height >> 1)],
    [x + (width >> 1), y - 3],
    [x + (width >> 1), y + height + 2],
  ];
  const colours = (points) => points.map(([px, py]) => session.x("pixel", `${px},${py}`));
  const painted = (points) => colours(points).every((c) => c === PAINT);
  const unpainted = (points) => colours(points).every((c) => c !== PAINT);
  assert.ok(unpainted(inside), "paint on screen before the page had it");
  assert.equal(await overlayPage.evaluate(PAINT_PAGE), true);
  await waitFor(() => painted(inside), { what: "the overlay page's paint on screen" });
  assert.ok(unpainted(beside), `paint outside the overlay: ${colours(beside)}`);

  // The main window in front hides the overlay (within one pass of the thread: the unit tests hold
  // that bound; here a busy machine may take longer, so the time is only reported).
  const started = Date.now();
  session.x("activate", mainWindow);
  await waitFor(() => !session.inspect(overlayWindow).viewable, { timeout: 5000, interval: 10, what: "the overlay hidden" });
  const hiddenAfter = Date.now() - started;
  console.log(`overlay hidden ${hiddenAfter} ms after the main window came to front`);
  await waitFor(() => unpainted(inside), { what: "the overlay's paint gone after the hide" });

  // Back to the game: shown again at the same place, with the roster pushed to the page.
  session.x("activate", gameWindow);
  await waitFor(() => session.inspect(overlayWindow).viewable, { what: "the overlay shown again" });
  await waitFor(atExpected, { what: "the overlay back at its rectangle" }).catch(() => {});
  const again = session.inspect(overlayWindow);
  assert.deepEqual(rectangle(again), EXPECTED, "overlay rectangle when shown again");
  assert.equal(String(again.focus), gameWindow);
  assert.equal(again.input_rects, 0, "overlay takes no pointer input after showing again");
  await waitFor(() => painted(inside), { what: "the overlay's paint back on screen" });
  assert.deepEqual(await rosters(2), [ROSTER, ROSTER]);

  // An emptied roster hides the overlay and tells the page.
  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: [] })`);
  await waitFor(() => !session.inspect(overlayWindow).viewable, { timeout: 5000, what: "the overlay hidden for an empty roster" });
  assert.deepEqual((await rosters(3)).at(-1), []);
  await waitFor(() => unpainted(inside), { what: "the overlay's paint gone for an empty roster" });

  mainPage.close();
  overlayPage.close();
  return 0;
}

await runSession(run);
