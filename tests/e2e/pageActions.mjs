// What the end-to-end suites do on a page over DevTools: wait for an element, press it, type into a
// field as the page sees typing, read text, call a command, and photograph the page once it has drawn
// its last change.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./cdp.mjs";

const js = (value) => JSON.stringify(value);

export function pageActions(page, { shots } = {}) {
  const evaluate = (expression) => page.evaluate(expression);
  const until = (expression, what, timeout) => waitFor(() => evaluate(expression), { what, ...(timeout ? { timeout } : {}) });
  const present = (selector, timeout) => until(`!!document.querySelector(${js(selector)})`, selector, timeout);
  const absent = (selector, timeout) => until(`!document.querySelector(${js(selector)})`, `no ${selector}`, timeout);
  const textOf = (selector) => evaluate(`document.querySelector(${js(selector)})?.textContent ?? ""`);
  const textIs = (selector, wanted, timeout) =>
    waitFor(async () => (await textOf(selector)) === wanted, { what: `${selector} to read "${wanted}"`, ...(timeout ? { timeout } : {}) });
  const click = async (selector) => {
    await present(selector);
    await evaluate(`document.querySelector(${js(selector)}).click()`);
  };
  // The first enabled element the selector finds whose text, trimmed, is the label.
  const clickText = (selector, label) =>
    until(
      `(() => {
        const found = [...document.querySelectorAll(${js(selector)})].find((e) => e.textContent.trim() === ${js(label)} && !e.disabled);
        if (!found) return false;
        found.click();
        return true;
      })()`,
      `${selector} "${label}"`,
    );
  const fill = async (selector, value) => {
    await present(selector);
    await evaluate(`(() => {
      const field = document.querySelector(${js(selector)});
      const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, ${js(value)});
      field.dispatchEvent(new Event("input", { bubbles: true }));
    })()`);
  };
  // A command over the page's bridge; a refusal comes back as a value, with the type of its error.
  const invoke = (name, args) =>
    evaluate(`window.__MORVAST_IPC__.invoke(${js(name)}, ${js(args)})
      .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error, type: typeof error }))`);
  const frame = () => evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  const screenshot = async (name) => {
    if (!shots) throw new Error("pageActions: no folder for screenshots");
    await frame();
    const { data } = await page.send("Page.captureScreenshot", { format: "png" });
    writeFileSync(join(shots, `${name}.png`), Buffer.from(data, "base64"));
  };
  const setTheme = async (theme) => {
    await evaluate(`(() => { localStorage.setItem("morvast.theme", ${js(theme)}); window.dispatchEvent(new Event("morvast:preferences")); })()`);
    await until(`document.documentElement.dataset.theme === ${js(theme)}`, `the ${theme} theme`);
  };
  return { evaluate, until, present, absent, textOf, textIs, click, clickText, fill, invoke, frame, screenshot, setTheme };
}
