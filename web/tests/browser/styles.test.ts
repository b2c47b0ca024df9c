import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { OUTPUT, WEB_ROOT, buildInto, launchChromium } from "./harness";

const WORK = join(OUTPUT, "styles");

let browser: Browser;
let css: string;

// Builds the main style sheet alone, as the page build emits it.
async function buildStyleSheet(): Promise<string> {
  const root = join(WORK, "src");
  mkdirSync(root, { recursive: true });
  writeFileSync(join(root, "entry.js"), `import ${JSON.stringify(join(WEB_ROOT, "src/main/styles/main.css"))};\n`);
  writeFileSync(join(root, "index.html"), '<!doctype html><script type="module" src="./entry.js"></script>');
  const outDir = await buildInto(join(WORK, "dist"), { root, configFile: false });
  const sheet = readdirSync(join(outDir, "assets")).find((name) => name.endsWith(".css"));
  return readFileSync(join(outDir, "assets", sheet!), "utf8");
}

beforeAll(async () => {
  css = await buildStyleSheet();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

async function open(body: string, size = { width: 1280, height: 760 }, rootAttributes = ""): Promise<Page> {
  const page = await browser.newPage({ viewport: size });
  await page.setContent(`<!doctype html><html ${rootAttributes}><head><style>${css}</style></head><body>${body}</body></html>`);
  return page;
}

const rootFontSize = (page: Page) => page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize));
const style = (page: Page, selector: string, property: string, pseudo?: string) =>
  page.evaluate(
    ([selector, property, pseudo]) =>
      getComputedStyle(document.querySelector(selector!)!, pseudo ?? null).getPropertyValue(property!),
    [selector, property, pseudo],
  );

describe("scale rule", () => {
  it.each([
    [1280, 760, undefined, 19],
    [980, 640, undefined, 16],
    [980, 640, "31px", 16],
    [1920, 1080, "31px", 29.376],
    [1920, 1080, "22px", 22],
    [1920, 1080, "16px", 16],
  ])("%ix%i with limit %s gives a root size of %f px", async (width, height, limit, expected) => {
    const page = await open("", { width, height }, limit ? `style="--ui-limit: ${limit}"` : "");
    expect(await rootFontSize(page)).toBeCloseTo(expected, 2);
    await page.close();
  });
});

describe("themes", () => {
  const body = '<div class="toast">x</div><button aria-pressed="true">a</button><button disabled>b</button>';

  it.each([
    ["", "rgb(21, 14, 28)", "rgb(73, 61, 78)", "rgb(81, 64, 47)", "rgb(255, 215, 114)", "dark"],
    ['data-theme="dark"', "rgb(21, 14, 28)", "rgb(73, 61, 78)", "rgb(81, 64, 47)", "rgb(255, 215, 114)", "dark"],
    ['data-theme="light"', "rgb(244, 239, 242)", "rgb(244, 237, 243)", "rgb(255, 237, 189)", "rgb(135, 81, 8)", "light"],
  ])("root %j colours the page, fallbacks and pressed toggles", async (attribute, page_, toast, pressed, gold, scheme) => {
    const page = await open(body, undefined, attribute);
    expect(await style(page, "body", "background-color")).toBe(page_);
    expect(await style(page, ".toast", "background-color")).toBe(toast);
    expect(await style(page, "button[aria-pressed]", "background-color")).toBe(pressed);
    expect(await style(page, "button[aria-pressed]", "color")).toBe(gold);
    expect(await style(page, "html", "color-scheme")).toBe(scheme);
    await page.close();
  });

  it.each([
    ["", "linear-gradient(120deg, rgb(255, 88, 114), rgb(252, 99, 124))", "rgba(0, 0, 0, 0)", "rgb(255, 247, 236)"],
    ['data-theme="light"', "none", "rgb(200, 37, 81)", "rgb(255, 255, 255)"],
  ])("root %j draws the coral button", async (attribute, image, background, color) => {
    const page = await open('<button class="coral">x</button>', undefined, attribute);
    expect(await style(page, ".coral", "background-image")).toBe(image);
    expect(await style(page, ".coral", "color")).toBe(color);
    expect(await style(page, ".coral", "background-color")).toBe(background);
    await page.close();
  });

  it("dims a disabled button", async () => {
    const page = await open(body);
    expect(await style(page, "button:disabled", "opacity")).toBe("0.58");
    await page.close();
  });

  it("shows the amber group badge in its own colours", async () => {
    const page = await open('<span class="groupBadge amber">A</span>');
    expect(await style(page, ".amber", "color")).toBe("rgb(255, 222, 143)");
    expect(await style(page, ".amber", "background-color")).toBe("rgb(116, 85, 51)");
    await page.close();
  });
});

describe("frame under the window bar", () => {
  it("shortens the header and hides its brand only when the bar precedes the frame", async () => {
    const frame = '<div class="app"><header><div class="brand"><span>MORVAST</span></div></header></div>';
    const withBar = await open(`<div class="windowBar"></div>${frame}`);
    await withBar.evaluate(() => document.body.classList.add("underWindowBar"));
    expect(parseFloat(await style(withBar, ".app header", "height"))).toBeCloseTo(3.15 * 19, 0);
    expect(await style(withBar, ".app header .brand", "display")).toBe("none");
    expect(await style(withBar, ".windowBar", "height")).toBe("32px");
    expect(await style(withBar, "body", "overflow")).toBe("hidden");
    const without = await open(frame);
    expect(parseFloat(await style(without, ".app header", "height"))).toBeCloseTo(3.7 * 19, 0);
    expect(await style(without, ".app header .brand", "display")).toBe("flex");
    expect(await style(without, "body", "overflow")).toBe("visible");
    await withBar.close();
    await without.close();
  });
});

describe("frame height", () => {
  it.each([
    [true, 980, 640, 608],
    [true, 1280, 760, 728],
    [false, 980, 600, 620],
    [false, 1280, 760, 760],
  ])("with the bar %s at %i×%i the empty frame is %i px high", async (bar, width, height, expected) => {
    const page = await open(`${bar ? '<div class="windowBar"></div>' : ""}<div class="app"></div>`, { width, height });
    expect((await page.locator(".app").boundingBox())!.height).toBeCloseTo(expected, 0);
    await page.close();
  });
});

// Two breakpoints set a value for a plain browser only: under the window bar the bar's own value holds.
describe("breakpoints without and under the window bar", () => {
  const frame = '<div class="app"><div class="lobby"></div><div class="home"><div class="carousel"><article class="room"></article></div></div></div>';
  const lobby = { selector: ".lobby", property: "top" };
  const card = { selector: ".carousel > .room", property: "height" };
  it.each([
    { name: "the lobby's top above 760 px", bar: false, height: 800, ...lobby, px: (rem: number) => 3.95 * rem },
    { name: "the lobby's top at 760 px or less", bar: false, height: 750, ...lobby, px: (rem: number) => 3.65 * rem },
    { name: "the lobby's top under the bar at 760 px or less", bar: true, height: 750, ...lobby, px: (rem: number) => 3.35 * rem },
    { name: "the card's height at 700 px or less", bar: false, height: 690, ...card, px: (rem: number) => 23.2 * rem },
    {
      name: "the card's height under the bar at 700 px or less",
      bar: true,
      height: 690,
      ...card,
      px: (rem: number, height: number) => Math.min(Math.max(22 * rem, 0.615 * height - 18), 26.7 * rem),
    },
  ])("$name", async ({ bar, height, selector, property, px }) => {
    const page = await open(`${bar ? '<div class="windowBar"></div>' : ""}${frame}`, { width: 1000, height });
    expect(parseFloat(await style(page, selector, property))).toBeCloseTo(px(await rootFontSize(page), height), 1);
    await page.close();
  });
});

describe("dialog widths", () => {
  it.each([
    ["", 27 * 19],
    ["editorDialog", 54 * 19],
    ["roomFormDialog", 46 * 19],
    ["safetyDialog", 37 * 19],
    ["ringingDialog", 21.4 * 19],
  ])("a dialog of class '%s' is %f px wide at 1280×760", async (name, expected) => {
    const page = await open(`<dialog class="${name}"><section><p>x</p></section></dialog>`);
    await page.evaluate(() => document.querySelector("dialog")!.showModal());
    expect(parseFloat(await style(page, "dialog", "width"))).toBeCloseTo(expected, 0);
    await page.close();
  });

  it("keeps the editor inside a narrow window", async () => {
    const page = await open('<dialog class="editorDialog"><section><p>x</p></section></dialog>', { width: 980, height: 640 });
    await page.evaluate(() => document.querySelector("dialog")!.showModal());
    expect(parseFloat(await style(page, "dialog", "width"))).toBeCloseTo(54 * 16, 0);
    expect(parseFloat(await style(page, "dialog", "max-height"))).toBeCloseTo(0.94 * 640, 0);
    await page.close();
  });
});

// The desktop host's engine lacks :has(); the page reads its style sheets as that engine does when every rule
// that needs :has() is dropped first.
async function dropHasRules(page: Page): Promise<void> {
  await page.evaluate(() => {
    const drop = (rules: CSSRuleList, remove: (index: number) => void) => {
      for (let index = rules.length - 1; index >= 0; index -= 1) {
        const rule = rules[index];
        const needsHas =
          (rule instanceof CSSStyleRule && rule.selectorText.includes(":has(")) ||
          (rule instanceof CSSSupportsRule && rule.conditionText.includes(":has("));
        if (needsHas) remove(index);
        else if (rule instanceof CSSGroupingRule) drop(rule.cssRules, (inner) => rule.deleteRule(inner));
      }
    };
    for (const sheet of document.styleSheets) drop(sheet.cssRules, (index) => sheet.deleteRule(index));
  });
}

// The frame's header and navigation rail are its own; a view's header or nav inside the frame keeps its own look.
describe("the frame's own header and rail", () => {
  const frame =
    '<div class="app"><header id="frameHeader"></header><nav id="frameNav"></nav>' +
    '<section><header id="viewHeader"></header><nav id="viewNav"></nav></section></div>' +
    '<div class="app"><div class="pilot"><header id="moduleHeader"></header><nav id="moduleNav"></nav></div></div>';
  const rows = [
    { name: "the frame's header", selector: "#frameHeader", property: "display", value: "flex" },
    { name: "the voice module's frame header", selector: "#moduleHeader", property: "display", value: "flex" },
    { name: "a view's header", selector: "#viewHeader", property: "display", value: "block" },
    { name: "the frame's rail", selector: "#frameNav", property: "position", value: "absolute" },
    { name: "the voice module's frame rail", selector: "#moduleNav", property: "position", value: "absolute" },
    { name: "a view's nav", selector: "#viewNav", property: "position", value: "static" },
  ];
  it.each(rows)("$name: $property $value", async ({ selector, property, value }) => {
    const page = await open(frame);
    expect(await style(page, selector, property)).toBe(value);
    await page.close();
  });
});

// The desktop host's engine gives ::backdrop no custom properties: a backdrop colour must be written out.
describe("the dialog backdrop in an engine without inherited custom properties", () => {
  it("no ::backdrop rule reads a custom property", async () => {
    const page = await open("");
    const reading = await page.evaluate(() => {
      const found: string[] = [];
      const walk = (rules: CSSRuleList) => {
        for (const rule of rules) {
          if (rule instanceof CSSStyleRule && rule.selectorText.includes("::backdrop") && rule.cssText.includes("var("))
            found.push(rule.cssText);
          else if (rule instanceof CSSGroupingRule) walk(rule.cssRules);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return found;
    });
    expect(reading).toEqual([]);
    await page.close();
  });

  it.each([
    { theme: "dark", shade: "rgba(11, 7, 17, 0.73)" },
    { theme: "light", shade: "rgba(56, 40, 55, 0.325)" },
  ])("the $theme theme's backdrop is its shade", async ({ theme, shade }) => {
    const page = await open("<dialog>x</dialog>", undefined, `data-theme="${theme}"`);
    await page.evaluate(() => document.querySelector("dialog")!.showModal());
    expect(await style(page, "dialog", "background-color", "::backdrop")).toBe(shade);
    await page.close();
  });
});

describe("the focus mark in an engine without :has()", () => {
  const rows = [
    { name: "a game row's radio marks its row", focus: ".gameRow input", marked: ".gameRow", outline: "solid" },
    { name: "a text field marks itself, not its label", focus: ".field input", marked: ".field", outline: "none" },
  ];
  it.each(rows)("$name", async ({ focus, marked, outline }) => {
    const page = await open(
      '<label class="gameRow"><input type="radio" name="game" /> Terraria</label>' +
        '<label class="field"><span>Имя</span><input /></label>',
    );
    await dropHasRules(page);
    await page.focus(focus);
    expect(await style(page, marked, "outline-style")).toBe(outline);
    await page.close();
  });
});

describe("voice-wave rings", () => {
  async function ring(values: string, pseudo: "::before" | "::after") {
    const page = await open(`<div style="position:relative;width:100px;height:100px"><i class="ripples" style="${values}"></i></div>`);
    const result = {
      opacity: Number(await style(page, ".ripples", "opacity", pseudo)),
      transform: await style(page, ".ripples", "transform", pseudo),
    };
    await page.close();
    return result;
  }

  it.each([
    ["--volume:1;--pulse:0;--body:0;--air:0", "::before", 0.72, "matrix(1, 0, 0, 1, 0, 0)"],
    ["--volume:1;--pulse:0;--body:0;--air:0", "::after", 1, "matrix(0.97, 0, 0, 0.97, 0, 0)"],
    ["--volume:1;--pulse:1;--body:0;--air:0.5", "::after", 0, "matrix(1.305, 0, 0, 1.305, 0, 0)"],
    ["--volume:0.5;--pulse:0;--body:1;--air:1", "::before", 0.36, "matrix(1.15, 0, 0, 1.16, 0, 0)"],
    ["--volume:0;--pulse:0;--body:1;--air:1", "::before", 0, "matrix(1.15, 0, 0, 1.16, 0, 0)"],
    ["--volume:0;--pulse:0;--body:1;--air:1", "::after", 0, "matrix(1.08, 0, 0, 1.08, 0, 0)"],
    ["", "::before", 0, "matrix(1, 0, 0, 1, 0, 0)"],
  ])("%s: %s ring at opacity %f, %s", async (values, pseudo, opacity, transform) => {
    const shown = await ring(values, pseudo as "::before" | "::after");
    expect(shown.opacity).toBeCloseTo(opacity, 3);
    expect(shown.transform).toBe(transform);
  });

  it("fills a level bar from the left by the volume", async () => {
    const page = await open('<span class="inputBar" style="--volume:0.25"></span>');
    expect(await style(page, ".inputBar", "transform", "::before")).toBe("matrix(0.25, 0, 0, 1, 0, 0)");
    expect(await style(page, ".inputBar", "transform-origin", "::before")).toMatch(/^0px /);
    await page.close();
  });

  it("draws no rings and moves nothing under reduced motion", async () => {
    const page = await open('<div style="position:relative"><i class="ripples" style="--volume:1"></i></div><button>a</button>');
    await page.emulateMedia({ reducedMotion: "reduce" });
    expect(await style(page, ".ripples", "display")).toBe("none");
    expect(await style(page, "button", "transition-duration")).toBe("0s");
    await page.emulateMedia({ reducedMotion: "no-preference" });
    expect(await style(page, ".ripples", "display")).toBe("block");
    expect(await style(page, "button", "transition-duration")).toContain("0.12s");
    await page.close();
  });
});
