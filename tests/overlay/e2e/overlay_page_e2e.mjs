// The overlay page in the real overlay window: the roster the main page hands over is drawn as a
// column of faces, the speaker ringed with its wave and the others dimmed; with reduced motion the
// speaker glows instead; a demo room's seats reach it through the main page's feed. Screenshots of the strip go to the run's output folder.
// Usage: node --experimental-websocket overlay_page_e2e.mjs <program> <x_probe> [output folder]
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "../../e2e/cdp.mjs";
import { OVERLAY_TITLE, runSession } from "./program_session.mjs";

const OUTPUT = process.argv[4] ?? "test-output";
const WAVE = [0.8, 0.35, 0.6, 0.4];
const ROSTER = [
  { id: "self", name: "Лера", avatar: "lera" },
  { id: "max", name: "Макс", avatar: "max", wave: WAVE },
  { id: "p3", name: "Ilya the Long Named Player" },
];

const STRIP = `(() => [...document.querySelectorAll(".roster > .member")].map((m) => {
  const rings = m.querySelector(".face > .ripples");
  const face = getComputedStyle(m.querySelector(".face"));
  return {
    name: m.querySelector(".nickname").textContent,
    active: m.classList.contains("active"),
    opacity: getComputedStyle(m).opacity,
    rings: rings && ["--volume", "--pulse", "--body", "--air"].map((p) => rings.style.getPropertyValue(p)),
    ringsShown: Boolean(rings) && getComputedStyle(rings).display !== "none",
    filter: face.filter,
    picture: m.querySelector(".face > img")?.getAttribute("src") ?? null,
  };
}))()`;

// The members' part of the strip, enlarged, so the rings can be seen.
async function screenshot(page, name) {
  const clip = await page.evaluate(`(() => {
    const list = [...document.querySelectorAll(".member")].map((m) => m.getBoundingClientRect());
    const top = Math.max(0, list[0].top - 8);
    return { x: 0, y: top, width: window.innerWidth, height: list.at(-1).bottom + 8 - top, scale: 4 };
  })()`);
  const { data } = await page.send("Page.captureScreenshot", { format: "png", clip });
  mkdirSync(OUTPUT, { recursive: true });
  const file = join(OUTPUT, name);
  writeFileSync(file, Buffer.from(data, "base64"));
  console.log(`screenshot: ${file}`);
}

async function run(session) {
  const mainPage = await session.page("index.html");
  await session.startGame("UnityWndClass");
  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(ROSTER)} })`);
  await session.overlayOnScreen();

  // The page binds its own channel at start-up and draws every push.
  const overlayPage = await session.page("overlay.html");
  const settled = async (check) =>
    waitFor(async () => {
      const strip = await overlayPage.evaluate(STRIP);
      return check(strip) ? strip : null;
    }, { what: "the drawn roster" });
  const strip = await settled((s) => s.length === 3 && s[1].opacity === "0.94" && s[0].opacity === "0.73");
  assert.deepEqual(strip.map((m) => [m.name, m.active]), [["Лера", false], ["Макс", true], ["Ilya the Long Named Player", false]]);
  assert.deepEqual(strip[1].rings, WAVE.map(String), "the speaker's rings carry its wave");
  assert.equal(strip[1].ringsShown, true);
  assert.equal(strip[0].rings, null, "no rings around a silent member");
  assert.equal(strip[2].opacity, "0.73", "a silent member is dimmed");
  assert.deepEqual(strip.map((m) => m.picture), ["/lera.webp", "/max.webp", null]);
  await screenshot(overlayPage, "overlay-strip.png");

  // The next push with the same ids keeps the speaker's elements: the rings ease, they are not rebuilt.
  await overlayPage.evaluate(`window.__ringsBefore = document.querySelector(".ripples")`);
  const louder = ROSTER.map((p) => (p.wave ? { ...p, wave: [1, 0.1, 0.9, 0.7] } : p));
  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(louder)} })`);
  await settled((s) => s[1]?.rings?.[0] === "1");
  assert.equal(await overlayPage.evaluate(`document.querySelector(".ripples") === window.__ringsBefore`), true);

  // Reduced motion: the speaker's face glows, no rings, no opacity transition.
  await overlayPage.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-reduced-motion", value: "reduce" }] });
  const calm = await settled((s) => s.length === 3 && !s[1].ringsShown);
  assert.match(calm[1].filter, /drop-shadow\(rgb\(255, 215, 114\) 0px 0px 4px\)/);
  assert.equal(await overlayPage.evaluate(`getComputedStyle(document.querySelector(".member")).transitionDuration`), "0s");
  await screenshot(overlayPage, "overlay-strip-reduced-motion.png");

  // A demo room on the main page feeds its seats to the overlay; leaving it empties the roster.
  await mainPage.evaluate(`localStorage.setItem("morvast.intro.v1", '{"age":30,"gender":"female"}'); location.reload()`).catch(() => {});
  await waitFor(() => mainPage.evaluate(`(() => {
    const join = document.querySelector(".carousel > article.room button.join");
    join?.click();
    return Boolean(join);
  })()`), { what: "a room joined" });
  const seated = await settled((s) => s.length === 4);
  assert.deepEqual(seated.map((m) => m.name), ["Аня", "Макс", "Илья", "Лера"]);
  assert.deepEqual(seated.map((m) => m.picture), ["/anya.webp", "/max.webp", "/ilya.webp", "/lera.webp"]);
  await mainPage.evaluate(`document.querySelector(".lobby .controls button.coral").click()`);
  await waitFor(() => {
    const id = session.windowByTitle(OVERLAY_TITLE);
    return id && !session.inspect(id).viewable;
  }, { what: "the overlay hidden after leaving the room" });

  mainPage.close();
  overlayPage.close();
  return 0;
}

await runSession(run);
