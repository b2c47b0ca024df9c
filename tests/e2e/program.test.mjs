// The real program under a window manager: its main window, the embedded page origin, the policy,
// the command bridge and the window and legal commands.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startDisplay, launch, openMainPage, windowGeometry, x11, SCREEN } from "./harness.mjs";
import { waitFor, withinLimit } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const executable = process.env.MORVAST_PROGRAM;
let display;
let program;
let page;
let windowId;
let firstPixel;
let until, invoke;

const geometry = () => windowGeometry(display.display, windowId);
const netState = () => x11(display.display, "xprop", ["-id", windowId, "_NET_WM_STATE"]);

before(async () => {
  display = await startDisplay();
  program = await launch(executable, { display: display.display, waitForPage: false });
  // The first look at the window, as soon as it is mapped: the configured background.
  windowId = await waitFor(() => {
    try {
      return x11(display.display, "xdotool", ["search", "--onlyvisible", "--name", "MORVAST"]).trim().split("\n")[0];
    } catch {
      return false;
    }
  }, { interval: 20, what: "the main window" });
  firstPixel = x11(display.display, "import", ["-window", windowId, "-crop", "1x1+640+700", "txt:-"]);
  page = await openMainPage(program);
  ({ until, invoke } = pageActions(page));
});

after(async () => {
  page?.close();
  await program?.stop();
  display?.stop();
});

test("the main window has its title, size and minimum size, no frame, and sits centred", () => {
  const name = x11(display.display, "xprop", ["-id", windowId, "_NET_WM_NAME"]);
  assert.match(name, /= "MORVAST · 0\.17\.0"/);
  const { x, y, width, height } = geometry();
  assert.deepEqual({ width, height }, { width: 1280, height: 760 });
  assert.equal(x, (SCREEN.width - 1280) / 2);
  assert.equal(y, (SCREEN.height - 760) / 2);
  const motif = x11(display.display, "xprop", ["-id", windowId, "_MOTIF_WM_HINTS"]);
  const fields = motif.split("=")[1].split(",").map((v) => Number(v.trim()));
  assert.ok(fields[0] & 2, "decorations field present");
  assert.equal(fields[2], 0, "no decorations");
  const hints = x11(display.display, "xprop", ["-id", windowId, "WM_NORMAL_HINTS"]);
  assert.match(hints, /minimum size: 980 by 640/);
});

// The images of a window's _NET_WM_ICON: width, height and 0xAARRGGBB pixels.
function windowIcons(id) {
  const text = execFileSync("xprop", ["-len", "16777216", "-id", id, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], {
    env: { ...process.env, DISPLAY: display.display },
    maxBuffer: 64 << 20,
  }).toString();
  assert.match(text, /^_NET_WM_ICON = /, text.slice(0, 200));
  const values = text.slice(text.indexOf("=") + 1).split(",").map(Number);
  const icons = [];
  for (let at = 0; at + 2 <= values.length; ) {
    const [width, height] = values.slice(at, at + 2);
    icons.push({ width, height, pixels: values.slice(at + 2, at + 2 + width * height) });
    at += 2 + width * height;
  }
  return icons;
}

test("the window's icon is the heart emblem in every size of the bundle's icon group", () => {
  const artwork = new URL("../../config/icons/icon.ico", import.meta.url).pathname;
  const sizes = execFileSync("identify", ["-format", "%w\n", artwork]).toString().trim().split("\n").map(Number);
  assert.deepEqual(sizes, [16, 24, 32, 48, 64, 128, 256]);
  const icons = windowIcons(windowId);
  assert.deepEqual(icons.map(({ width, height }) => [width, height]), sizes.map((size) => [size, size]));
  // Colours compared premultiplied by their alpha, as any toolkit may store them.
  const premultiplied = (value, alpha) => Math.round((value * alpha) / 255);
  sizes.forEach((size, index) => {
    const rgba = execFileSync("convert", [`${artwork}[${index}]`, "-depth", "8", "rgba:-"], { maxBuffer: 64 << 20 });
    const { pixels } = icons[index];
    let worst = 0;
    for (let n = 0; n < size * size; n++) {
      const argb = pixels[n];
      const alpha = argb >>> 24;
      const shown = [(argb >>> 16) & 255, (argb >>> 8) & 255, argb & 255];
      const drawn = [rgba[4 * n], rgba[4 * n + 1], rgba[4 * n + 2]];
      worst = Math.max(worst, Math.abs(alpha - rgba[4 * n + 3]));
      for (let c = 0; c < 3; c++) {
        worst = Math.max(worst, Math.abs(premultiplied(shown[c], alpha) - premultiplied(drawn[c], rgba[4 * n + 3])));
      }
    }
    assert.ok(worst <= 1, `the ${size} px image differs from the artwork by ${worst}`);
  });
});

test("the window cannot be shrunk below its minimum size", async () => {
  x11(display.display, "xdotool", ["windowsize", windowId, "600", "400"]);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const { width, height } = geometry();
  assert.ok(width >= 980 && height >= 640, `${width}x${height}`);
  x11(display.display, "xdotool", ["windowsize", windowId, "1280", "760"]);
  await waitFor(() => geometry().width === 1280, { what: "the size restored" });
});

test("the window shows the configured background before the page paints", () => {
  assert.match(firstPixel, /srgba?\(21,14,28(,1)?\)/, firstPixel);
});

test("the main page comes from the embedded origin with its policy", async () => {
  const facts = await page.evaluate(`({
    url: location.href,
    origin: location.origin,
    title: document.title,
    secure: window.isSecureContext,
    policy: document.head.firstElementChild?.getAttribute("content") ?? "",
    policyFirst: document.head.firstElementChild?.getAttribute("http-equiv"),
    scripts: [...document.scripts].map((s) => new URL(s.src).pathname),
  })`);
  assert.equal(facts.url, "morvast://app/index.html");
  assert.equal(facts.origin, "morvast://app");
  assert.equal(facts.title, "MORVAST");
  assert.equal(facts.secure, true);
  assert.equal(facts.policyFirst, "Content-Security-Policy");
  assert.match(facts.policy, /^default-src 'self'; connect-src 'self' http:\/\/127\.0\.0\.1:\* ws:\/\/127\.0\.0\.1:\*/);
  assert.match(facts.policy, /script-src 'self'/);
  assert.ok(facts.scripts.some((path) => /^\/assets\/index-.*\.js$/.test(path)), facts.scripts.join());
});

test("page storage, the page database and random UUIDs work on the origin", async () => {
  const facts = await page.evaluate(`(async () => {
    localStorage.setItem("morvast.e2e", "kept");
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open("morvast.e2e", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("things");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(String(open.error));
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction("things", "readwrite");
      tx.objectStore("things").put({ picture: "abc" }, "one");
      tx.oncomplete = resolve;
      tx.onerror = () => reject(String(tx.error));
    });
    const stored = await new Promise((resolve) => {
      const get = db.transaction("things").objectStore("things").get("one");
      get.onsuccess = () => resolve(get.result);
    });
    return { local: localStorage.getItem("morvast.e2e"), stored, uuid: crypto.randomUUID() };
  })()`);
  assert.equal(facts.local, "kept");
  assert.deepEqual(facts.stored, { picture: "abc" });
  assert.match(facts.uuid, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});

test("same-origin requests reach the embedded assets through fetch", async () => {
  const facts = await page.evaluate(`(async () => {
    const svg = await fetch("/heart.svg?x=1#y");
    const sound = await fetch("/lobby-enter.wav");
    const bytes = new Uint8Array(await sound.arrayBuffer());
    return { svgStatus: svg.status, svgType: svg.headers.get("content-type"), svg: (await svg.text()).slice(0, 4),
             soundType: sound.headers.get("content-type"), riff: String.fromCharCode(...bytes.slice(0, 4)) };
  })()`);
  assert.deepEqual(facts, { svgStatus: 200, svgType: "image/svg+xml", svg: "<svg", soundType: "audio/x-wav", riff: "RIFF" });
});

test("the policy blocks inline and foreign scripts and foreign pictures, and lets data pictures in", async () => {
  const facts = await page.evaluate(`(async () => {
    const violations = [];
    document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective + " " + e.blockedURI));
    const inline = document.createElement("script");
    inline.textContent = "window.__inlineRan = true";
    document.body.append(inline);
    const foreign = document.createElement("script");
    foreign.src = "https://scripts.example.com/x.js";
    const foreignDone = new Promise((resolve) => { foreign.onerror = () => resolve("blocked"); foreign.onload = () => resolve("loaded"); });
    document.body.append(foreign);
    const picture = (src) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve("loaded");
      image.onerror = () => resolve("failed");
      image.src = src;
    });
    const dataPicture = await picture("data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==");
    const foreignPicture = await picture("https://images.example.com/x.png");
    await foreignDone;
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { inlineRan: window.__inlineRan === true, dataPicture, foreignPicture, violations };
  })()`);
  assert.equal(facts.inlineRan, false);
  assert.equal(facts.dataPicture, "loaded");
  assert.equal(facts.foreignPicture, "failed");
  assert.ok(facts.violations.some((v) => /^script-src(-elem)? inline$/.test(v)), facts.violations.join("; "));
  assert.ok(facts.violations.some((v) => /^script-src(-elem)? https:\/\/scripts\.example\.com\/x\.js$/.test(v)), facts.violations.join("; "));
  assert.ok(facts.violations.includes("img-src https://images.example.com/x.png"), facts.violations.join("; "));
  assert.ok(!facts.violations.some((v) => v.includes("data:")), facts.violations.join("; "));
});

test("the policy lets the loopback proxy, Steam pictures and blob audio through and nothing else out", async () => {
  const facts = await page.evaluate(`(async () => {
    const violations = [];
    document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective + " " + e.blockedURI));
    const outcome = (promise) => promise.then(() => "answered", (error) => "failed");
    const loopback = await outcome(fetch("http://127.0.0.1:9/rooms", { method: "POST" }));
    const elsewhere = await outcome(fetch("http://example.com/rooms"));
    await new Promise((resolve) => {
      const image = new Image();
      image.onload = image.onerror = resolve;
      image.src = "https://cdn.akamai.steamstatic.com/steam/apps/570/header.jpg";
    });
    const wav = await (await fetch("/lobby-enter.wav")).blob();
    const audio = await new Promise((resolve) => {
      const player = new Audio();
      player.oncanplaythrough = () => resolve("playable");
      player.onerror = () => resolve("refused");
      player.src = URL.createObjectURL(wav);
    });
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { loopback, elsewhere, audio, violations };
  })()`);
  assert.equal(facts.elsewhere, "failed");
  assert.equal(facts.audio, "playable");
  assert.deepEqual(facts.violations, ["connect-src http://example.com/rooms"]);
});

test("the bridge object offers invoke, Channel and the window label, nothing else", async () => {
  const facts = await page.evaluate(`({
    keys: Object.getOwnPropertyNames(window.__MORVAST_IPC__).sort(),
    label: window.__MORVAST_IPC__.label,
    frozen: Object.isFrozen(window.__MORVAST_IPC__),
    channelClient: typeof window.QWebChannel,
  })`);
  assert.deepEqual(facts, { keys: ["Channel", "invoke", "label"], label: "main", frozen: true, channelClient: "undefined" });
});

test("unknown commands and bad arguments are rejected with the host's texts", async () => {
  for (const name of ["nope", "Window_action", "window_action "]) {
    const answer = await invoke(name, { action: "state" });
    assert.deepEqual(answer, { ok: false, error: `Command ${name} not found`, type: "string" });
  }
  for (const args of [{}, { action: 5 }, { action: null }, { Action: "state" }]) {
    const answer = await invoke("window_action", args);
    assert.equal(answer.ok, false);
    assert.equal(answer.type, "string");
    assert.match(answer.error, /`action`.*window_action|window_action.*`action`/);
  }
  const unknownAction = await invoke("window_action", { action: "State" });
  assert.deepEqual(unknownAction, { ok: false, error: "Unknown action", type: "string" });
});

test("window_action answers the state and toggles maximise there and back", async () => {
  assert.deepEqual(await invoke("window_action", { action: "state" }), { ok: true, value: false });
  assert.deepEqual(await invoke("window_action", { action: "maximize" }), { ok: true, value: true });
  await waitFor(() => netState().includes("_NET_WM_STATE_MAXIMIZED_HORZ"), { what: "the maximised state" });
  await waitFor(() => geometry().width === SCREEN.width, { what: "the maximised size" });
  assert.deepEqual(await invoke("window_action", { action: "state" }), { ok: true, value: true });
  assert.deepEqual(await invoke("window_action", { action: "maximize" }), { ok: true, value: false });
  await waitFor(() => !netState().includes("_NET_WM_STATE_MAXIMIZED"), { what: "the restored state" });
  await waitFor(() => geometry().width === 1280 && geometry().height === 760, { what: "the restored size" });
});

test("attention raises the window system's urgency request and clear withdraws it", async () => {
  const hints = () => x11(display.display, "xprop", ["-id", windowId, "WM_HINTS"]);
  assert.deepEqual(await invoke("window_action", { action: "attention" }), { ok: true, value: false });
  await waitFor(() => /urgency/i.test(hints()), { what: "the urgency hint" });
  assert.deepEqual(await invoke("window_action", { action: "clear" }), { ok: true, value: false });
  await waitFor(() => !/urgency/i.test(hints()) && !netState().includes("DEMANDS_ATTENTION"), { what: "the request withdrawn" });
});

test("drag moves the window with the pointer while the button is held", async () => {
  const before = geometry();
  const run = (...args) => x11(display.display, "xdotool", args);
  run("mousemove", String(before.x + 200), String(before.y + 10));
  run("mousedown", "1");
  assert.deepEqual(await invoke("window_action", { action: "drag" }), { ok: true, value: false });
  await new Promise((resolve) => setTimeout(resolve, 200));
  run("mousemove", String(before.x + 300), String(before.y + 90));
  await new Promise((resolve) => setTimeout(resolve, 200));
  run("mousemove", String(before.x + 320), String(before.y + 110));
  await new Promise((resolve) => setTimeout(resolve, 200));
  run("mouseup", "1");
  const moved = await waitFor(() => {
    const now = geometry();
    return now.x !== before.x || now.y !== before.y ? now : false;
  }, { timeout: 3000, what: "the window to move" });
  assert.ok(Math.abs(moved.x - before.x - 120) <= 2 && Math.abs(moved.y - before.y - 100) <= 2, JSON.stringify({ before, moved }));
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pointer = (...args) => x11(display.display, "xdotool", args);

// A left-button drag with real pointer input: pressed at `from`, moved in steps by `by`, released.
async function pointerDrag(from, by) {
  pointer("mousemove", String(from.x), String(from.y));
  await pause(150);
  pointer("mousedown", "1");
  await pause(250);
  for (const step of [0.25, 0.5, 0.75, 1]) {
    pointer("mousemove", String(Math.round(from.x + by.x * step)), String(Math.round(from.y + by.y * step)));
    await pause(100);
  }
  pointer("mouseup", "1");
  await pause(300);
}

// Once the window system has it at the size, or the size it ends at.
const settledSize = async () => {
  let last = geometry();
  await waitFor(() => {
    const now = geometry();
    const same = now.width === last.width && now.height === last.height;
    last = now;
    return same;
  }, { interval: 200, what: "the size to settle" });
  return last;
};

test("a press just inside the right edge, then the bottom-right corner, resizes the window by the drag", async () => {
  x11(display.display, "xdotool", ["windowmove", "--sync", windowId, "100", "100"]);
  const start = geometry();
  await pointerDrag({ x: start.x + start.width - 3, y: start.y + 300 }, { x: 120, y: 80 });
  const wider = await settledSize();
  assert.deepEqual({ width: wider.width, height: wider.height }, { width: start.width + 120, height: start.height }, "the right edge");
  await pointerDrag({ x: wider.x + wider.width - 2, y: wider.y + wider.height - 2 }, { x: 120, y: 80 });
  const larger = await settledSize();
  assert.deepEqual({ width: larger.width, height: larger.height }, { width: start.width + 240, height: start.height + 80 }, "the corner");
  assert.deepEqual({ x: larger.x, y: larger.y }, { x: start.x, y: start.y }, "the top-left corner stays");
});

test("the edges and corners show the resize cursors and the page its own", async () => {
  const cursor = () => execFileSync(process.env.MORVAST_CURSOR_PROBE, { env: { ...process.env, DISPLAY: display.display } }).toString().trim();
  // A part of the page with a cursor of its own.
  await page.evaluate(`(() => {
    const own = document.createElement("div");
    own.id = "e2e-own-cursor";
    own.style.cssText = "position:fixed;left:200px;top:200px;width:600px;height:300px;z-index:99999;cursor:crosshair";
    document.body.append(own);
  })()`);
  const { x, y, width, height } = geometry();
  const spots = [
    ["the page", 640, 400, "cross"],
    ["the right edge", width - 3, 400, "size_hor"],
    ["the bottom edge", 640, height - 2, "size_ver"],
    ["the bottom-right corner", width - 2, height - 2, "size_fdiag"],
    ["the top-right corner", width - 10, 2, "size_bdiag"],
    ["the page again", 640, 400, "cross"],
  ];
  for (const [name, atX, atY, expected] of spots) {
    pointer("mousemove", "--sync", String(x + atX), String(y + atY));
    await waitFor(() => cursor() === expected, { what: `the ${expected} cursor over ${name}` });
  }
  // Back over the same part of the page after a resize, its cursor again.
  await pointerDrag({ x: x + width - 3, y: y + 400 }, { x: -40, y: 0 });
  pointer("mousemove", "--sync", String(x + 640), String(y + 400));
  await waitFor(() => cursor() === "cross", { what: "the page's cursor after a resize" });
  await page.evaluate(`document.getElementById("e2e-own-cursor").remove()`);
});

test("a drag inward from the corner stops at the minimum size", async () => {
  const start = geometry();
  await pointerDrag({ x: start.x + start.width - 2, y: start.y + start.height - 2 }, { x: -900, y: -700 });
  const smallest = await settledSize();
  assert.deepEqual({ width: smallest.width, height: smallest.height }, { width: 980, height: 640 });
});

test("a click beside the margin reaches the page, one in the margin does not", async () => {
  await page.evaluate(`(() => {
    window.__edgePresses = 0;
    const control = document.createElement("button");
    control.id = "e2e-edge-control";
    control.style.cssText = "position:fixed;right:0;top:100px;width:60px;height:200px;z-index:99999";
    control.addEventListener("pointerdown", () => window.__edgePresses++);
    document.body.append(control);
  })()`);
  const { x, y, width } = geometry();
  const before = geometry();
  pointer("mousemove", String(x + width - 9), String(y + 200), "click", "1");
  await waitFor(() => page.evaluate("window.__edgePresses === 1"), { what: "the press on the control" });
  pointer("mousemove", String(x + width - 3), String(y + 200), "click", "1");
  await pause(500);
  assert.equal(await page.evaluate("window.__edgePresses"), 1);
  assert.deepEqual(geometry(), before, "a click in the margin with no drag resizes nothing");
  await page.evaluate(`document.getElementById("e2e-edge-control").remove()`);
});

test("while maximised a press at the edge resizes nothing", async () => {
  assert.deepEqual(await invoke("window_action", { action: "maximize" }), { ok: true, value: true });
  await waitFor(() => geometry().width === SCREEN.width, { what: "the maximised size" });
  const maximised = geometry();
  await pointerDrag({ x: SCREEN.width - 2, y: 500 }, { x: -200, y: 0 });
  assert.deepEqual(geometry(), maximised);
  assert.match(netState(), /_NET_WM_STATE_MAXIMIZED_HORZ/);
  assert.deepEqual(await invoke("window_action", { action: "maximize" }), { ok: true, value: false });
  await waitFor(() => !netState().includes("_NET_WM_STATE_MAXIMIZED"), { what: "the restored state" });
});

test("a quick click on the window bar, then a pointer move, leaves the window where it was", async () => {
  x11(display.display, "xdotool", ["windowsize", "--sync", windowId, "1280", "760"]);
  await waitFor(() => geometry().width === 1280 && geometry().height === 760, { what: "the size restored" });
  const drag = await page.evaluate(`(() => {
    const box = document.querySelector(".windowDrag").getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  })()`);
  const before = geometry();
  pointer("mousemove", String(Math.round(before.x + drag.x)), String(Math.round(before.y + drag.y)));
  await pause(150);
  pointer("click", "1");
  await pause(400);
  pointer("mousemove", String(Math.round(before.x + drag.x + 150)), String(Math.round(before.y + drag.y + 100)));
  await pause(500);
  const after = geometry();
  // A move left running would end at the next release.
  pointer("click", "1");
  assert.deepEqual(after, before);
});

test("open_legal opens the four pages through the system handler and nothing else", async () => {
  for (const topic of ["Terms", "terms ", "en/terms", "/privacy", "../terms"]) {
    assert.deepEqual(await invoke("open_legal", { topic }), { ok: false, error: "Invalid page", type: "string" });
  }
  assert.deepEqual(program.opened(), []);
  for (const topic of ["terms", "en/privacy.html"]) {
    assert.deepEqual(await invoke("open_legal", { topic }), { ok: true, value: null });
  }
  await waitFor(() => program.opened().length === 2, { what: "the handler to run" });
  assert.deepEqual(program.opened(), ["https://morvast.app/terms", "https://morvast.app/en/privacy.html"]);
});

test("a clicked new-window link goes to the system browser and a plain foreign link goes nowhere", async () => {
  const before = program.opened().length;
  const addLink = (target) => page.evaluate(`(() => {
    document.getElementById("e2e-link")?.remove();
    const link = document.createElement("a");
    link.id = "e2e-link";
    link.href = "https://example.com/help";
    ${target ? 'link.target = "_blank";' : ""}
    link.textContent = "link";
    link.style.cssText = "position:fixed;inset:0;z-index:99999;display:block;background:#150e1c";
    document.body.append(link);
  })()`);
  const { x, y } = geometry();
  await addLink(true);
  x11(display.display, "xdotool", ["mousemove", String(x + 640), String(y + 380), "click", "1"]);
  await waitFor(() => program.opened().length === before + 1, { what: "the link to open" });
  assert.equal(program.opened().at(-1), "https://example.com/help");

  await addLink(false);
  x11(display.display, "xdotool", ["mousemove", String(x + 640), String(y + 380), "click", "1"]);
  await new Promise((resolve) => setTimeout(resolve, 700));
  assert.equal(await page.evaluate("location.href"), "morvast://app/index.html");
  assert.equal(program.opened().length, before + 1);

  // The same plain link with Ctrl or Shift held asks for a new window: the system browser again.
  for (const key of ["ctrl", "shift"]) {
    x11(display.display, "xdotool", ["mousemove", String(x + 640), String(y + 380), "keydown", key, "click", "1", "keyup", key]);
  }
  await waitFor(() => program.opened().length === before + 3, { what: "the modified clicks to open" });
  assert.deepEqual(program.opened().slice(-2), ["https://example.com/help", "https://example.com/help"]);
  assert.equal(await page.evaluate("location.href"), "morvast://app/index.html");
  await page.evaluate(`document.getElementById("e2e-link").remove()`);
});

test("the window shows what the page paints: the embedded emblem", async () => {
  await page.evaluate(`new Promise((resolve) => {
    const image = new Image();
    image.id = "e2e-emblem";
    image.style.cssText = "position:fixed;inset:0;width:100vw;height:100vh;z-index:99999";
    image.onload = () => requestAnimationFrame(() => requestAnimationFrame(resolve));
    image.src = "/heart.svg";
    document.body.append(image);
  })`);
  // The middle of the emblem is its orange shape.
  await waitFor(() => /srgba?\(255,121,86(,1)?\)/.test(x11(display.display, "import", ["-window", windowId, "-crop", "1x1+640+380", "txt:-"])), {
    what: "the emblem on screen",
  });
  await page.evaluate(`document.getElementById("e2e-emblem").remove()`);
});

test("a minimised window keeps the page's timers at their normal rate", async () => {
  assert.deepEqual(await invoke("window_action", { action: "minimize" }), { ok: true, value: false });
  await until("document.visibilityState === 'hidden'", "the page to be hidden");
  // A hidden page's timers would otherwise wake at most once a second.
  const ticks = await page.evaluate(`new Promise((resolve) => {
    let count = 0;
    const timer = setInterval(() => count++, 100);
    setTimeout(() => { clearInterval(timer); resolve(count); }, 2000);
  })`);
  assert.ok(ticks >= 12, `${ticks} ticks in 2 s`);
});

test("closing the main window ends the program normally", async () => {
  // The answer may not reach a page whose window is gone; only the effect is observable here.
  page.post("Runtime.evaluate", { expression: `window.__MORVAST_IPC__.invoke("window_action", { action: "close" })` });
  const { code, signal } = await withinLimit(program.exited, 20000, "the program's end after closing its window");
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
});
