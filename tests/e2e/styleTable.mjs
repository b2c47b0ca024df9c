// Computed styles of the real program against a table. A row is [clause, when, selector, property,
// expected]: `when` is a condition on the window (w, h, aspect; empty for every size), `expected` a value
// in the sheets' own terms (rem, vw, vh, #RRGGBB[AA]) or "=" and a length expression (min, max, clamp,
// calc-like arithmetic, and label, caption, control for the frame's three text sizes), or one value per
// theme ({ dark, light }). Rem goes through the root size the page has. A selector that matches nothing
// fails its row; "::before" and "::after" read the pseudo-element. Three properties are measured, not
// read: "@bottomToNext", the distance between the bottoms of the element and the next one;
// "@shareOfTable", the element's width as a percentage of its table's; "@shift", its transform's move as
// percentages of its own box. An element inside an inert part (the deck's neighbouring cards) is taken
// only when nothing else matches. The first size is wide enough for the 17:10 rule alone.
import { x11 } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";

export const SIZES = [
  { width: 1560, height: 900 },
  { width: 1400, height: 880 },
  { width: 1280, height: 760 },
  { width: 1240, height: 730 },
  { width: 1090, height: 690 },
  { width: 1000, height: 660 },
  { width: 980, height: 660 },
  { width: 980, height: 640 },
];

// The window resized through the window system; resolves once the page has the new viewport and has drawn it.
export async function resizeWindow({ display, id, page }, { width, height }) {
  x11(display, "xdotool", ["windowsize", id, String(width), String(height)]);
  await waitFor(() => page.evaluate(`innerWidth === ${width} && innerHeight === ${height}`), { what: `a ${width}×${height} viewport` });
  await settled(page);
}

// Drawn, with every finite transition and animation run out (a new size or theme starts some).
export async function settled(page) {
  await page.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  await waitFor(
    () =>
      page.evaluate(`document.getAnimations().every((animation) => animation.playState !== "running" || !Number.isFinite(animation.effect?.getComputedTiming().endTime))`),
    { interval: 50, what: "transitions to run out" },
  );
}

const MEASURE = `((rows) => {
  const shown = (element) => element.getClientRects().length > 0;
  return rows.map(([selector, property]) => {
    const [css, pseudo] = selector.split("::");
    const found = [...document.querySelectorAll(css)];
    const active = found.filter((element) => !element.closest("[inert]"));
    const element = active.find(shown) ?? active[0] ?? found.find(shown) ?? found[0];
    if (!element) return null;
    if (property === "@bottomToNext") {
      const next = element.nextElementSibling;
      return next ? String(element.getBoundingClientRect().bottom - next.getBoundingClientRect().bottom) + "px" : null;
    }
    if (property === "@shift") {
      const move = new DOMMatrix(getComputedStyle(element).transform);
      const box = element.getBoundingClientRect();
      // The engine snaps the move to its layout unit: whole percentages are what the sheet can mean.
      return Math.round((100 * move.m41) / box.width) + "% " + Math.round((100 * move.m42) / box.height) + "%";
    }
    if (property === "@shareOfTable") {
      const table = element.closest("table");
      return table ? String((100 * element.getBoundingClientRect().width) / table.getBoundingClientRect().width) + "%" : null;
    }
    return getComputedStyle(element, pseudo ? "::" + pseudo : null).getPropertyValue(property).trim();
  });
})`;

/** Pictures of the window at the default and the smallest size, for a person to look at. */
export async function picturesAt(window, name) {
  for (const size of [
    { width: 1280, height: 760 },
    { width: 980, height: 640 },
  ]) {
    await resizeWindow(window, size);
    await window.screenshot(`${name}-${size.width}x${size.height}`);
  }
}

/** What the page's frame is measured in: the root size, the viewport and the theme. */
export async function frameOf(page) {
  return page.evaluate(`({
    rem: parseFloat(getComputedStyle(document.documentElement).fontSize),
    width: innerWidth,
    height: innerHeight,
    theme: document.documentElement.dataset.theme ?? "dark",
  })`);
}

function hexToRgb(hex) {
  const digits = hex.slice(1);
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16));
  if (digits.length === 6) return `rgb(${r}, ${g}, ${b})`;
  return `rgba(${r}, ${g}, ${b}, ${parseInt(digits.slice(6), 16) / 255})`;
}

function lengthsToPx(text, frame) {
  return text.replace(/(-?\d*\.?\d+)(rem|vw|vh|px)\b/g, (_, number, unit) => {
    const value = Number(number);
    if (unit === "rem") return `${value * frame.rem}px`;
    if (unit === "vw") return `${(value * frame.width) / 100}px`;
    if (unit === "vh") return `${(value * frame.height) / 100}px`;
    return `${value}px`;
  });
}

/** The value of a length expression in px. */
export function lengthOf(expression, frame) {
  const sizes = { label: Math.max(12, 0.71 * frame.rem), caption: Math.max(11, 0.65 * frame.rem), control: Math.max(13, 0.77 * frame.rem) };
  const arithmetic = lengthsToPx(expression, frame).replace(/px/g, "");
  const evaluate = new Function("min", "max", "clamp", "label", "caption", "control", `return (${arithmetic});`);
  return evaluate(Math.min, Math.max, (low, value, high) => Math.max(low, Math.min(value, high)), sizes.label, sizes.caption, sizes.control);
}

/** The expected value as the engine writes a computed value. */
export function expectedValue(expected, frame) {
  const value = typeof expected === "object" ? expected[frame.theme] : expected;
  if (value.startsWith("=")) return `${lengthOf(value.slice(1), frame)}px`;
  return lengthsToPx(value, frame).replace(/#[0-9a-fA-F]{8}\b|#[0-9a-fA-F]{6}\b/g, hexToRgb);
}

const TOKENS = /-?\d*\.?\d+(?:e-?\d+)?|[^\d.-]+|[.-]/g;

/** Equal up to the rounding of the engine's layout: the same words, numbers within a small margin. */
export function sameValue(actual, wanted) {
  const a = actual.match(TOKENS) ?? [];
  const w = wanted.match(TOKENS) ?? [];
  if (a.length !== w.length) return false;
  return a.every((token, i) => {
    const number = Number(w[i]);
    if (w[i].trim() !== "" && !Number.isNaN(number) && !Number.isNaN(Number(token))) {
      return Math.abs(Number(token) - number) <= 0.02 + 0.002 * Math.abs(number);
    }
    return token.replace(/\s+/g, " ") === w[i].replace(/\s+/g, " ");
  });
}

const holds = (when, frame) =>
  new Function("w", "h", "aspect", `return ${when || "true"};`)(frame.width, frame.height, frame.width / frame.height);

/** Measures the rows that apply to the window; answers one line per row that does not hold. */
export async function measureRows(page, rows, { themes = false } = {}) {
  const frame = await frameOf(page);
  const due = rows.filter(([, when, , , expected]) => holds(when, frame) && (!themes || typeof expected === "object" || /#/.test(expected)));
  const found = await page.evaluate(`${MEASURE}(${JSON.stringify(due.map(([, , selector, property]) => [selector, property]))})`);
  const size = `${frame.width}×${frame.height} ${frame.theme} (root ${frame.rem}px)`;
  return due.flatMap(([clause, , selector, property, expected], i) => {
    const actual = found[i];
    if (actual === null) return [`${size} ${clause}: ${selector} matches nothing`];
    const wanted = expectedValue(expected, frame);
    return sameValue(actual, wanted) ? [] : [`${size} ${clause}: ${selector} ${property} is ${actual}, expected ${wanted}`];
  });
}

/** Every row of every state at every size, and the colour rows in both themes at the first size. */
export async function measureTable({ window, page, setTheme, states, sizes = SIZES }) {
  const failures = [];
  for (const { name, enter, rows } of states) {
    await enter();
    for (const size of sizes) {
      await resizeWindow(window, size);
      failures.push(...(await measureRows(page, rows)).map((line) => `${name} · ${line}`));
    }
    if (rows.some(([, , , , expected]) => typeof expected === "object" || /#/.test(expected))) {
      await resizeWindow(window, sizes[1] ?? sizes[0]);
      for (const theme of ["light", "dark"]) {
        await setTheme(theme);
        await settled(page);
        failures.push(...(await measureRows(page, rows, { themes: true })).map((line) => `${name} · ${line}`));
      }
    }
  }
  return failures;
}
