import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useBrowserPages } from "./harness";

const newPage = useBrowserPages();

interface Recorded {
  calls: { action: string; at: number }[];
  resizes: number[];
  maximized: boolean;
}

// Both bridges answer like the window: "maximize" toggles, every other action reports the state.
const RECORDER = `
  window.__recorded = { calls: [], resizes: [], maximized: false };
  window.addEventListener("resize", () => window.__recorded.resizes.push(performance.now()), true);
  window.__answer = (action) => {
    const r = window.__recorded;
    r.calls.push({ action, at: performance.now() });
    if (action === "maximize") r.maximized = !r.maximized;
    return action === "close" ? false : r.maximized;
  };
`;
const DESKTOP_BRIDGE = `${RECORDER} window.morvastDesktop = { windowAction: async (action) => window.__answer(action) };`;
const HOST_BRIDGE = `${RECORDER} window.__MORVAST_IPC__ = {
  label: "main",
  Channel: class {},
  invoke: async (name, args) => {
    if (name !== "window_action") throw "unknown";
    return window.__answer(args.action);
  },
};`;

async function openPage(init: string): Promise<Page> {
  const page = await newPage({ "intro.v1": '{"age":30,"gender":"male"}' }, { init });
  await page.locator(".windowBar").waitFor();
  return page;
}

const recorded = (page: Page) => page.evaluate(() => (window as unknown as { __recorded: Recorded }).__recorded);
const actions = async (page: Page) => (await recorded(page)).calls.map((call) => call.action);

describe("window bar", () => {
  it("with the desktop bridge: a system drag region, one refresh after a resize burst", async () => {
    const page = await openPage(DESKTOP_BRIDGE);
    await page.waitForFunction(() => (window as unknown as { __recorded: Recorded }).__recorded.calls.length === 1);
    expect(await actions(page)).toEqual(["state"]);
    expect(await page.locator(".windowDrag").getAttribute("class")).toBe("windowDrag nativeDrag");

    for (let width = 1100; width <= 1200; width += 10) {
      await page.setViewportSize({ width, height: 700 });
      await page.waitForTimeout(20);
    }
    await page.waitForTimeout(250);
    const { calls, resizes } = await recorded(page);
    expect(calls.map((call) => call.action)).toEqual(["state", "state"]);
    expect(calls[1].at - resizes[resizes.length - 1]).toBeGreaterThanOrEqual(79);

    // The page leaves presses on a system drag region to the system.
    await page.dblclick(".windowDrag span");
    await page.waitForTimeout(50);
    expect(await actions(page)).toEqual(["state", "state"]);
  });

  it("with the host bridge: a press drags, a double click toggles, the buttons follow the answers", async () => {
    const page = await openPage(HOST_BRIDGE);
    await page.waitForFunction(() => (window as unknown as { __recorded: Recorded }).__recorded.calls.length === 1);
    expect(await page.locator(".windowDrag").getAttribute("class")).toBe("windowDrag");
    const toggle = page.locator(".windowBar > button >> nth=1");
    expect(await toggle.getAttribute("aria-label")).toBe("Развернуть окно");

    await page.dblclick(".windowDrag span");
    await page.waitForFunction(() => (window as unknown as { __recorded: Recorded }).__recorded.calls.length === 3);
    expect(await actions(page)).toEqual(["state", "drag", "maximize"]);
    expect(await toggle.getAttribute("aria-label")).toBe("Восстановить окно");

    await toggle.click();
    await page.locator('.windowBar button[aria-label="Развернуть окно"]').waitFor();
    await page.click('.windowBar button[aria-label="Свернуть окно"]');
    await page.click('.windowBar button[aria-label="Закрыть окно"]');
    await page.click(".windowDrag", { button: "right" });
    await page.waitForTimeout(50);
    expect((await actions(page)).slice(3)).toEqual(["maximize", "minimize", "close"]);
    // Drag presses do not select the bar's text.
    expect(await page.evaluate(() => String(getSelection()))).toBe("");
  });

  it("suppresses the context menu on the bar and takes its 32 px from the body", async () => {
    const page = await openPage(HOST_BRIDGE);
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      document.querySelector(".windowBar button")!.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(prevented).toBe(true);
    const bar = await page.locator(".windowBar").boundingBox();
    expect(bar).toMatchObject({ x: 0, y: 0, height: 32, width: 1280 });
    const frameTop = (await page.locator(".app").boundingBox())!.y;
    expect(frameTop).toBe(32);
  });
});
