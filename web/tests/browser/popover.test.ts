import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { buildFixture, launchChromium, serveDist, type StaticServer } from "./harness";

let browser: Browser;
let server: StaticServer;
let page: Page;

beforeAll(async () => {
  server = await serveDist(await buildFixture("popover"));
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

beforeEach(async () => {
  page = await browser.newPage({ viewport: { width: 1280, height: 760 } });
  await page.goto(`${server.origin}/popover.html`);
});

const log = () => page.evaluate(() => window.log);
const popover = () => page.locator(".popover");
const box = async () => (await popover().boundingBox())!;

describe("anchored popover", () => {
  it("opens right of an anchor near the left edge and takes the focus on its first enabled button", async () => {
    await page.click("#left");
    const anchor = (await page.locator("#left").boundingBox())!;
    expect((await box()).x).toBeCloseTo(anchor.x + anchor.width + 12, 0);
    expect(await popover().getAttribute("role")).toBe("dialog");
    expect(await popover().getAttribute("aria-label")).toBe("popover left");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("first-left");
  });

  it("is pushed up to keep 10 pixels below it when its anchor sits low", async () => {
    await page.click("#low");
    const { y, height } = await box();
    expect(y + height).toBeCloseTo(750, 0);
  });

  it("closes on Escape, which goes no further, and gives the focus back to the anchor", async () => {
    await page.click("#left");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Escape");
    expect(await popover().count()).toBe(0);
    expect(await log()).toEqual(["close:left"]);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("left");
  });

  it("stays open on a scroll inside and closes on a scroll behind or a press outside", async () => {
    await page.click("#left");
    await page.locator("#inside-left").evaluate((element) => element.scrollBy(0, 200));
    await page.waitForTimeout(50);
    expect(await popover().count()).toBe(1);
    await page.locator("#behind").evaluate((element) => element.scrollBy(0, 200));
    await page.waitForTimeout(50);
    expect(await popover().count()).toBe(0);

    await page.click("#left");
    await page.mouse.click(1200, 600);
    expect(await popover().count()).toBe(0);
    expect(await log()).toEqual(["close:left", "close:left"]);
  });

  it("closes when the focus moves outside and when the window is resized", async () => {
    await page.click("#left");
    await page.keyboard.press("Shift+Tab");
    expect(await popover().count()).toBe(0);
    await page.click("#left");
    await page.setViewportSize({ width: 1200, height: 700 });
    await page.waitForTimeout(50);
    expect(await popover().count()).toBe(0);
  });

  it("in its preview form takes no focus, lets the arrows through and leaves the focus on Escape", async () => {
    await page.click("#peek");
    expect(await popover().getAttribute("role")).toBe("tooltip");
    expect(await popover().getAttribute("class")).toBe("popover peek");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("peek");
    await page.evaluate(() => (document.activeElement as HTMLElement).blur());
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Escape");
    expect(await log()).toEqual(["page:ArrowRight", "close:peek"]);
    expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
  });

  it("opens inside an enclosing dialog, above it, and a press on it leaves the dialog open", async () => {
    await page.click("#openDialog");
    await page.click("#inDialog");
    expect(await page.locator("dialog .popover").count()).toBe(1);
    await page.click("#first-inDialog");
    expect(await page.locator("dialog[open]").count()).toBe(1);
    // Escape closes only the popover; the next one closes the dialog.
    await page.keyboard.press("Escape");
    expect(await log()).toEqual(["close:inDialog"]);
    expect(await page.locator("dialog[open]").count()).toBe(1);
    await page.keyboard.press("Escape");
    expect(await log()).toEqual(["close:inDialog", "page:Escape", "close:dialog"]);
    expect(await page.locator("dialog").count()).toBe(0);
  });
});
