// The real program's first start on its main page, driven by pointer and keyboard through the window
// system: the welcome gate, the way into the frame without a reload, and the language and theme choices.
// Pictures of the real window go to the run's output folder for a person to look at.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launch, openMainPage, programWindow, x11 } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const executable = process.env.MORVAST_PROGRAM;
const shots = join(process.env.MORVAST_E2E_OUTPUT, "screenshots");
let display;
let program;
let page;
let evaluate, until, present, absent, textOf, textIs;
let geometry, click, screenshot, xdotool;
let firstDocument;
// Every navigation of the main frame since the page session opened.
const navigations = [];

const rootPixel = (dx, dy) => {
  const { x, y } = geometry();
  return x11(display.display, "import", ["-window", "root", "-crop", `1x1+${x + dx}+${y + dy}`, "txt:-"]).split("\n")[1];
};

// What a person would see is wrong: the page larger than the window, something scrolling sideways, a
// picture that did not load, or shown text that no loaded range of the page's text face covers.
const faults = () =>
  evaluate(`(async () => {
    await document.fonts.ready;
    const ranges = [...document.fonts]
      .filter((face) => face.family.replace(/"/g, "") === "Nunito Variable" && face.status === "loaded")
      .flatMap((face) => face.unicodeRange.split(",").map((range) => {
        const [low, high = low] = range.trim().slice(2).split("-").map((hex) => parseInt(hex, 16));
        return [low, high];
      }));
    // Emoji (the rooms' purpose icons, reactions) are drawn by the system's emoji face by design.
    const shown = new Set(document.body.innerText.replace(/\\s|\\p{Extended_Pictographic}|\\uFE0F|\\u200D/gu, ""));
    const uncovered = [...shown].filter((glyph) => !ranges.some(([low, high]) => glyph.codePointAt(0) >= low && glyph.codePointAt(0) <= high));
    const sideways = [...document.querySelectorAll("body *")]
      .filter((element) => element.scrollWidth > element.clientWidth + 1 && ["auto", "scroll"].includes(getComputedStyle(element).overflowX))
      .map((element) => element.tagName + "." + element.className);
    return {
      overflow: { width: document.documentElement.scrollWidth - innerWidth, height: document.documentElement.scrollHeight - innerHeight },
      sideways,
      broken: [...document.images].filter((image) => !image.complete || image.naturalWidth === 0).map((image) => image.src),
      face: getComputedStyle(document.body).fontFamily,
      uncovered: uncovered.join(""),
    };
  })()`);

async function assertLooksRight() {
  const found = await faults();
  assert.deepEqual(found.overflow, { width: 0, height: 0 }, "the page fits the window");
  assert.deepEqual(found.sideways, [], "nothing scrolls sideways");
  assert.deepEqual(found.broken, [], "every picture loaded");
  assert.match(found.face, /^"?Nunito Variable"?,/);
  assert.equal(found.uncovered, "", "every shown character has the text face");
}

// The document's language and theme, its style, and what tells one loaded document from the next.
const documentState = () =>
  evaluate(`({
    lang: document.documentElement.getAttribute("lang"),
    theme: document.documentElement.getAttribute("data-theme"),
    background: getComputedStyle(document.body).backgroundColor,
    // Both are new after a reload.
    marker: window.__e2eMarker ?? null,
    since: performance.timeOrigin,
  })`);

function assertSameDocument(state) {
  assert.deepEqual([state.marker, state.since, navigations], ["set before the first submit", firstDocument, []], "the page was not loaded again");
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  program = await launch(executable, { display: display.display });
  page = await openMainPage(program);
  page.on((message) => {
    if (message.method === "Page.frameNavigated" && !message.params.frame.parentId) navigations.push(message.params.frame.url);
  });
  await page.send("Page.enable");
  ({ evaluate, until, present, absent, textOf, textIs } = pageActions(page));
  await present("main.welcome, .app");
  ({ geometry, click, screenshot, xdotool } = programWindow({ display: display.display, page, shots }));
  // The same document for the whole run: a reload would lose the marker and start a new time origin.
  await evaluate("window.__e2eMarker = 'set before the first submit'");
  firstDocument = (await documentState()).since;
});

after(async () => {
  page?.close();
  await program?.stop();
  display?.stop();
});

test("a first start shows the window bar and the welcome form only, in Russian and dark", async () => {
  assert.deepEqual(await evaluate("Object.keys(localStorage).filter((key) => key.startsWith('morvast.'))"), []);
  const { width, height } = geometry();
  assert.deepEqual({ width, height }, { width: 1280, height: 760 });
  const shown = await evaluate(`({
    bar: !!document.querySelector("#root > .windowBar"),
    welcome: !!document.querySelector("#root > main.welcome"),
    frame: !!document.querySelector(".app"),
    heading: document.querySelector("main.welcome h1")?.textContent,
    gender: [...document.querySelectorAll("select[name=gender] option")].map((option) => option.textContent),
  })`);
  assert.deepEqual(shown, {
    bar: true,
    welcome: true,
    frame: false,
    heading: "Давайте познакомимся",
    gender: ["Выберите", "Мужской", "Женский", "Другой", "Не указывать"],
  });
  const state = await documentState();
  assert.equal(state.lang, "ru");
  assert.equal(state.theme, "dark");
  await assertLooksRight();
  await screenshot("welcome-ru-dark");
});

test("a refused age shows the error, and English translates the form and the error at once", async () => {
  // A fraction, before any gender is chosen, reaches the form's own age error: no bubble of the engine's.
  await click("input[name=age]");
  xdotool("type", "--delay", "30", "20.5");
  await click("main.welcome button[type=submit]");
  await textIs("[role=alert]", "Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.");
  await click("input[name=age]");
  xdotool("key", "ctrl+a", "BackSpace");
  xdotool("type", "--delay", "30", "17");
  // The gender list by keyboard: the first choice after the disabled prompt.
  xdotool("key", "Tab", "Down");
  await until("document.querySelector('select[name=gender]').value === 'male'", "the gender choice");
  await click("main.welcome button[type=submit]");
  await textIs("[role=alert]", "Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.");
  assert.equal(await evaluate("localStorage.getItem('morvast.intro.v1')"), null, "nothing stored");
  // The error line stands out from the form's text in the theme's error colour.
  const colours = await evaluate(`(() => {
    const token = document.createElement("span");
    token.style.color = "var(--coral)";
    document.body.append(token);
    const coral = getComputedStyle(token).color;
    token.remove();
    return {
      error: getComputedStyle(document.querySelector("[role=alert]")).color,
      text: getComputedStyle(document.querySelector("main.welcome p:not([role])")).color,
      coral,
    };
  })()`);
  assert.equal(colours.error, colours.coral, JSON.stringify(colours));
  assert.notEqual(colours.error, colours.text, JSON.stringify(colours));

  await click('.quickAppearance button[lang="en"]');
  await waitFor(async () => (await documentState()).lang === "en", { what: "the language to change" });
  const form = await evaluate(`({
    heading: document.querySelector("main.welcome h1").textContent,
    error: document.querySelector("[role=alert]")?.textContent,
    age: document.querySelector("input[name=age]").value,
    placeholder: document.querySelector("input[name=age]").placeholder,
    gender: document.querySelector("select[name=gender]").value,
    genders: [...document.querySelectorAll("select[name=gender] option")].map((option) => option.textContent),
    submit: document.querySelector("main.welcome button[type=submit]").textContent,
    pressed: document.querySelector('.quickAppearance button[lang="en"]').getAttribute("aria-pressed"),
  })`);
  assert.deepEqual(form, {
    heading: "Let’s get to know you",
    error: "The closed test is for adults only. Enter an age from 18 to 99.",
    age: "17",
    placeholder: "Years",
    gender: "male",
    genders: ["Choose", "Male", "Female", "Other", "Prefer not to say"],
    submit: "Continue",
    pressed: "true",
  });
  assert.equal(await evaluate("localStorage.getItem('morvast.language')"), "en");
  const state = await documentState();
  assertSameDocument(state);
  await assertLooksRight();
  await screenshot("welcome-en-dark-error");
});

test("the welcome form's theme toggle switches to light and back at once", async () => {
  const toggle = ".quickAppearance button.round";
  const dark = await documentState();
  const pixel = rootPixel(640, 100);
  await click(toggle);
  await waitFor(async () => (await documentState()).theme === "light", { what: "the light theme" });
  const light = await documentState();
  assert.notEqual(light.background, dark.background, "the style sheets follow the theme");
  assert.equal(await evaluate(`document.querySelector("${toggle}").getAttribute("aria-label")`), "Theme · Dark");
  assert.equal(await evaluate("localStorage.getItem('morvast.theme')"), "light");
  await waitFor(() => rootPixel(640, 100) !== pixel, { what: "the window to repaint in the light theme" });
  assertSameDocument(light);
  await assertLooksRight();
  await screenshot("welcome-en-light-error");

  await click(toggle);
  await waitFor(async () => (await documentState()).theme === "dark", { what: "the dark theme again" });
  assert.equal(await evaluate("localStorage.getItem('morvast.theme')"), "dark");
  await waitFor(() => rootPixel(640, 100) === pixel, { what: "the window to repaint in the dark theme" });
});

test("a valid submission stores the record and shows the frame on its home tab without a reload", async () => {
  await click("input[name=age]");
  xdotool("key", "ctrl+a", "BackSpace");
  xdotool("type", "--delay", "30", "025");
  await click("main.welcome button[type=submit]");
  await present(".app header");
  assert.equal(await evaluate("localStorage.getItem('morvast.intro.v1')"), '{"age":25,"gender":"male"}');
  const shown = await evaluate(`({
    welcome: !!document.querySelector("main.welcome"),
    bar: !!document.querySelector("#root > .windowBar"),
    homeHeader: document.querySelector(".app header")?.classList.contains("homeHeader"),
    current: document.querySelector("nav [aria-current=page]")?.getAttribute("aria-label"),
    create: document.querySelector(".app header .headerAction")?.textContent,
  })`);
  assert.deepEqual(shown, { welcome: false, bar: true, homeHeader: true, current: "Rooms", create: "Create room" });
  const state = await documentState();
  assertSameDocument(state);
  await assertLooksRight();
  await screenshot("frame-en-dark");
});

// Opens the appearance dialog from the account menu, presses one choice, and closes the dialog again.
async function choose(button) {
  await click("button.account");
  await click("#accountOptions button:nth-of-type(3)");
  await present("dialog[open] .appearance");
  await click(`dialog[open] .appearance ${button}`);
  await until(`document.querySelector("dialog[open] .appearance ${button}")?.getAttribute("aria-pressed") === "true"`, `${button} pressed`);
  xdotool("key", "Escape");
  await absent("dialog");
}

const headerTexts = () =>
  evaluate(`({
    live: document.querySelector(".pilotButton")?.textContent,
    create: document.querySelector(".headerAction")?.textContent,
    nav: document.querySelector("nav")?.getAttribute("aria-label"),
    account: document.querySelector("button.account")?.textContent,
  })`);

const variants = [
  {
    name: "frame-ru-dark",
    button: ".languages button[lang=ru]",
    lang: "ru",
    theme: "dark",
    stored: ["ru", "dark"],
    texts: { live: "Живые комнаты", create: "Создать комнату", nav: "Навигация", account: "Демо" },
  },
  {
    name: "frame-ru-light",
    button: ".themes button:nth-of-type(2)",
    lang: "ru",
    theme: "light",
    stored: ["ru", "light"],
    texts: { live: "Живые комнаты", create: "Создать комнату", nav: "Навигация", account: "Демо" },
  },
  {
    name: "frame-en-light",
    button: ".languages button[lang=en]",
    lang: "en",
    theme: "light",
    stored: ["en", "light"],
    texts: { live: "Live rooms", create: "Create room", nav: "Navigation", account: "Demo" },
  },
];

test("the appearance dialog switches language and theme at once, on the page and in the window", async () => {
  let before = await documentState();
  // A point of the window that only the page's background covers: below the brand, left of the navigation.
  const backgroundAt = [640, 700];
  let pixelBefore = rootPixel(...backgroundAt);
  for (const { name, button, lang, theme, stored, texts } of variants) {
    await choose(button);
    const state = await documentState();
    assert.deepEqual({ lang: state.lang, theme: state.theme }, { lang, theme }, name);
    assert.deepEqual(await headerTexts(), texts, name);
    assertSameDocument(state);
    if (theme !== before.theme) {
      assert.notEqual(state.background, before.background, "the style sheets follow the theme");
      await waitFor(() => rootPixel(...backgroundAt) !== pixelBefore, { what: "the window to repaint in the new theme" });
    }
    assert.deepEqual(await evaluate("[localStorage.getItem('morvast.language'), localStorage.getItem('morvast.theme')]"), stored, name);
    await assertLooksRight();
    await screenshot(name);
    before = state;
    pixelBefore = rootPixel(...backgroundAt);
  }
});

// The window's colour at a point, as [red, green, blue] from 0 to 255.
const rgbAt = (dx, dy) => {
  const { x, y } = geometry();
  const text = x11(display.display, "import", ["-window", "root", "-crop", `1x1+${x + dx}+${y + dy}`, "txt:-"]);
  const top = Number(/^# ImageMagick pixel enumeration: \d+,\d+,(\d+),/.exec(text)[1]);
  const [, ...channels] = /\((\d+),(\d+),(\d+)/.exec(text.split("\n")[1]);
  return channels.map((channel) => Math.round((Number(channel) * 255) / top));
};

// Waits until the window shows the wanted colour at a point; a timeout names the colour it showed instead.
const pixelBecomes = (point, wanted, what) =>
  waitFor(
    () => {
      const now = rgbAt(...point);
      if (near(now, wanted)) return true;
      throw new Error(`${now} instead of ${wanted}`);
    },
    { what },
  );

// The theme's page background, as the page computes it.
const pageBackground = async () => {
  const colour = await evaluate(`(() => {
    const probe = document.createElement("i");
    probe.style.color = "var(--bg)";
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  })()`);
  return /rgb\((\d+), (\d+), (\d+)\)/.exec(colour).slice(1).map(Number);
};

// Each theme's backdrop shade, as the dialogs must lay it over the page.
const shades = {
  dark: { rgb: [0x0b, 0x07, 0x11], alpha: 0xba / 255 },
  light: { rgb: [0x38, 0x28, 0x37], alpha: 0x53 / 255 },
};
// Equal but for the rounding of the window system's blending.
const near = (one, other) => one.every((channel, at) => Math.abs(channel - other[at]) <= 3);
const over = ({ rgb, alpha }, below) => rgb.map((channel, at) => Math.round(channel * alpha + below[at] * (1 - alpha)));

// Every dialog the frame opens, and the way to open it.
const dialogs = [
  { name: "profile", open: ["button.account", "#accountOptions button:nth-of-type(1)"] },
  { name: "settings", open: ["button.account", "#accountOptions button:nth-of-type(2)"] },
  { name: "appearance", open: ["button.account", "#accountOptions button:nth-of-type(3)"] },
  { name: "alerts", open: ["nav button:last-of-type"] },
  { name: "create", open: [".headerAction"] },
];

test("every dialog, in both themes, lays its theme's shade over the page while it is open", async () => {
  // Bottom right of the window: flat page background that no dialog, rail or dock covers.
  const point = [1262, 742];
  for (const theme of ["light", "dark"]) {
    if ((await documentState()).theme !== theme) await choose(`.themes button:nth-of-type(${theme === "dark" ? 1 : 2})`);
    assert.equal((await documentState()).theme, theme);
    const below = await pageBackground();
    await pixelBecomes(point, below, `the ${theme} page at the corner`);
    const expected = over(shades[theme], below);
    for (const { name, open } of dialogs) {
      for (const selector of open) await click(selector);
      await present("dialog[open]");
      await screenshot(`dialog-${name}-${theme}`);
      await pixelBecomes(point, expected, `the ${name} dialog's ${theme} backdrop over ${below}`);
      xdotool("key", "Escape");
      await absent("dialog");
      await pixelBecomes(point, below, "the page without the shade");
    }
  }
});

const setPreference = (name, value) =>
  evaluate(`(() => { localStorage.setItem("morvast." + ${JSON.stringify(name)}, ${JSON.stringify(value)}); window.dispatchEvent(new Event("morvast:preferences")); })()`);

test("the call view's sound settings end with the scale chooser, in English and in Russian", async () => {
  await choose(".languages button[lang=en]");
  await click("button.pairLink");
  await present(".callView header");
  for (const [language, title, label] of [["en", "Audio settings", "Large window scale"], ["ru", "Настройки звука", "Масштаб в большом окне"]]) {
    await setPreference("language", language);
    await click(`.callView header button.round[aria-label="${title}"]`);
    await present("dialog[open] select");
    const chooser = await evaluate(`(() => {
      const last = document.querySelector("dialog[open] .stack").lastElementChild;
      return { label: last.querySelector("span")?.textContent, values: [...last.querySelectorAll("option")].map((option) => option.value) };
    })()`);
    assert.deepEqual(chooser, { label, values: ["16", "19", "22", "31"] });
    await screenshot(`call-sound-settings-${language}`);
    xdotool("key", "Escape");
    await absent("dialog");
  }
  await click('.callView header button[aria-label="Закрыть"]');
  await absent(".pilot");
});

test("a welcome record that stops being valid shows the form at the style sheet's size, not the frame's", async () => {
  const rootSize = () => evaluate("getComputedStyle(document.documentElement).fontSize");
  await setPreference("size", "31");
  await until(`document.documentElement.style.getPropertyValue("--ui-limit") === "31px"`, "the frame's size limit");
  const frameSize = await rootSize();
  await setPreference("intro.v1", '{"age":16,"gender":"male"}');
  await present("main.welcome");
  assert.equal(await evaluate(`document.documentElement.style.getPropertyValue("--ui-limit")`), "");
  assert.equal(await rootSize(), "19px");
  assert.notEqual(frameSize, "19px", "the frame's limit made a difference at this window size");
  await screenshot("welcome-again-default-size");
});
