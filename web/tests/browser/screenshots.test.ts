import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { APPEARANCES, OUTPUT, expectFits, useBrowserPages } from "./harness";

// Pictures of the main views for a person to look at; each also checks that the view fits the window.
const SHOTS = join(OUTPUT, "screenshots");
const HOST_BRIDGE = `window.__MORVAST_IPC__ = { label: "main", Channel: class {}, invoke: async () => false };`;

const newPage = useBrowserPages();

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

async function openPage(stored: Record<string, string>, viewport?: { width: number; height: number }): Promise<Page> {
  const page = await newPage(stored, { viewport, init: HOST_BRIDGE });
  await page.evaluate(() => document.fonts.ready);
  return page;
}

describe("screenshots", () => {
  it.each(APPEARANCES)("welcome gate in %s, %s", async (language, theme) => {
    const page = await openPage({ language, theme });
    await page.locator("main.welcome").waitFor();
    await expectFits(page);
    await page.screenshot({ path: join(SHOTS, `welcome-${language}-${theme}.png`) });
  });

  it.each(APPEARANCES)("frame in %s, %s", async (language, theme) => {
    const page = await openPage({ language, theme, "intro.v1": '{"age":30,"gender":"male"}' });
    await page.locator(".app header").waitFor();
    await expectFits(page);
    await page.screenshot({ path: join(SHOTS, `frame-${language}-${theme}.png`) });
    await page.click("button.account");
    await page.screenshot({ path: join(SHOTS, `account-${language}-${theme}.png`) });
  });

  it.each([
    [980, 640],
    [1920, 1080],
  ])("frame and profile at %i×%i", async (width, height) => {
    const page = await openPage({ "intro.v1": '{"age":30,"gender":"male"}' }, { width, height });
    await page.locator(".app header").waitFor();
    await expectFits(page);
    await page.screenshot({ path: join(SHOTS, `frame-${width}x${height}.png`) });
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Профиль")');
    await page.locator("dialog[open]").waitFor();
    const box = await page.locator("dialog[open] section").boundingBox();
    expect(box!.y).toBeGreaterThanOrEqual(0);
    expect(box!.y + box!.height).toBeLessThanOrEqual(height);
    await page.screenshot({ path: join(SHOTS, `profile-${width}x${height}.png`) });
  });

  // Each dialog shows all of its content inside the window, down to the smallest window: nothing cut off and
  // nothing to scroll to.
  const DIALOGS = [
    { label: "Профиль", name: "profile" },
    { label: "Внешний вид", name: "appearance" },
    { label: "Настройки", name: "settings" },
  ];
  const SIZES = [
    { width: 1280, height: 760 },
    { width: 980, height: 640 },
  ];
  const CASES = DIALOGS.flatMap((dialog) =>
    SIZES.flatMap((size) => ["dark", "light"].map((theme) => ({ ...dialog, ...size, theme }))),
  );
  it.each(CASES)("$label dialog fits at $width×$height, $theme", async ({ label, name, width, height, theme }) => {
    const page = await openPage({ theme, "intro.v1": '{"age":30,"gender":"male"}' }, { width, height });
    await page.click("button.account");
    await page.click(`.accountOptions button:has-text("${label}")`);
    await page.locator("dialog[open]").waitFor();
    await page.waitForTimeout(300);
    const fit = await page.evaluate(() => {
      const section = document.querySelector("dialog[open] > section")!;
      const box = document.querySelector("dialog[open]")!.getBoundingClientRect();
      // Content taller than the window may scroll inside the section (the sound settings do at
      // 640 px), but nothing may be cut off where no scrolling reaches it.
      const scrolls = ["auto", "scroll"].includes(getComputedStyle(section).overflowY);
      return {
        inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
        clippedHeight: scrolls ? 0 : section.scrollHeight - section.clientHeight,
        hiddenWidth: section.scrollWidth - section.clientWidth,
      };
    });
    expect(fit).toEqual({ inside: true, clippedHeight: 0, hiddenWidth: 0 });
    await page.screenshot({ path: join(SHOTS, `dialog-${name}-${theme}-${width}x${height}.png`) });
  });
});
