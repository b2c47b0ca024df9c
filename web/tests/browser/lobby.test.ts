import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { APPEARANCES, OUTPUT, expectFits, useBrowserPages } from "./harness";

// The demo lobby on the built pages, driven with a real pointer and keyboard.
const SHOTS = join(OUTPUT, "screenshots", "lobby");
const HOST_BRIDGE = `window.__MORVAST_IPC__ = { label: "main", Channel: class {}, invoke: async () => false };`;
const WELCOMED = { "intro.v1": '{"age":30,"gender":"male"}' };

const newPage = useBrowserPages();

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

async function openLobby(stored: Record<string, string> = {}, init = HOST_BRIDGE): Promise<Page> {
  const page = await newPage({ ...WELCOMED, ...stored }, { init });
  await page.locator(".carousel > article.room").waitFor();
  await page.evaluate(() => document.fonts.ready);
  return page;
}

const frontTitle = (page: Page) => page.locator(".carousel > article.room h3").textContent();
const position = (page: Page) => page.locator(".deckPosition").textContent();

async function drag(page: Page, dx: number) {
  const box = (await page.locator(".carousel > article.room .intro").boundingBox())!;
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(x + (dx * i) / 10, y);
  await page.mouse.up();
}

describe("room carousel with a real pointer", () => {
  it("a click on the front card's join button joins the room", async () => {
    const page = await openLobby();
    await page.locator(".carousel > article.room button.join").click();
    await expect.poll(() => page.locator("header .roomTitle h2").textContent()).toBe("Хорроры на вечер");
    expect(await page.locator(".lobby .faces button.person").count()).toBe(4);
  });

  it("a 40 px drag snaps back and a 100 px drag steps without joining", async () => {
    const page = await openLobby();
    await drag(page, -40);
    await page.waitForTimeout(400);
    expect(await frontTitle(page)).toBe("Хорроры на вечер");
    expect(await page.locator(".carousel > article.room").getAttribute("style")).toBeFalsy();

    await drag(page, -100);
    await expect.poll(() => frontTitle(page)).toBe("Ферма на двоих");
    expect(await page.locator(".lobby").count()).toBe(0);
    await drag(page, 100);
    await expect.poll(() => frontTitle(page)).toBe("Хорроры на вечер");
  });

  it("arrow keys step, but stay idle while a dialog is open or a field has the focus", async () => {
    const page = await openLobby();
    await page.keyboard.press("ArrowRight");
    await expect.poll(() => position(page)).toBe("2 из 7");
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => position(page)).toBe("1 из 7");

    await page.locator(".topFilters > button.round").click();
    await page.locator("dialog[open]").waitFor();
    await page.locator("dialog[open] input[name=min]").focus();
    await page.keyboard.press("ArrowRight");
    await page.locator("dialog[open] select").first().focus();
    await page.keyboard.press("ArrowLeft");
    await page.waitForTimeout(400);
    expect(await position(page)).toBe("1 из 7");
    await page.keyboard.press("Escape");
    await page.locator("dialog[open]").waitFor({ state: "detached" });
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => position(page)).toBe("7 из 7");
  });

  it("a filter set while a card flies out keeps the front at the first room", async () => {
    const page = await openLobby();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.keyboard.press("ArrowRight");
    await page.locator('.recentIcons button[aria-label="Lethal Company"]').click();
    await page.waitForTimeout(500);
    expect(await position(page)).toBe("1 из 2");
    expect(await frontTitle(page)).toBe("Хорроры на вечер");
    expect(errors).toEqual([]);
  });

  it("with reduced motion a step takes effect at once", async () => {
    const page = await newPage(WELCOMED, { init: HOST_BRIDGE });
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.reload();
    await page.locator(".carousel > article.room").waitFor();
    await page.locator(".flank.next button.neighbor").click();
    expect(await position(page)).toBe("2 из 7");
  });
});

describe("lobby look", () => {
  it("the deck has its sizes at 1280 by 760 under the window bar", async () => {
    const page = await openLobby();
    const sizes = await page.evaluate(() => {
      const card = document.querySelector(".carousel > article.room")!.getBoundingClientRect();
      const deck = document.querySelector(".carousel")!.getBoundingClientRect();
      const next = document.querySelector(".flank.next .preview")!.getBoundingClientRect();
      return { width: card.width, height: card.height, deck: deck.width, spread: next.left + next.width / 2 - (card.left + card.width / 2) };
    });
    expect(sizes.width).toBeCloseTo(387.84, 1);
    expect(sizes.height).toBeCloseTo(449.4, 1);
    expect(sizes.deck).toBeCloseTo(1068.8, 0);
    expect(sizes.spread).toBeCloseTo(319.24, 0);
  });

  it("markup in the profile name shows as text", async () => {
    const name = "<b>Ли</b>&amp;";
    const profile = JSON.stringify({ name, age: 30, country: "", about: "", likes: [], steam: "" });
    const page = await openLobby({ "profile.v1": profile });
    await page.locator(".carousel > article.room button.join").click();
    await page.locator(".lobby").waitFor();
    const own = page.locator('.lobby .faces button.person[aria-label^="Профиль <b>"]');
    expect(await own.locator(".personLabel").textContent()).toContain(name);
    expect(await page.locator(".lobby .personLabel b").count()).toBe(0);
    await page.locator("header .roomMore").click();
    await page.locator("dialog[open] .rosterList").waitFor();
    expect(await page.locator("dialog[open] .rosterList").textContent()).toContain(name);
    expect(await page.locator("dialog[open] .rosterList b").count()).toBe(0);
  });

  it.each(APPEARANCES)("screenshots in %s, %s fit the window", async (language, theme) => {
    const page = await openLobby({ language, theme });
    const shot = async (name: string) => {
      await page.waitForTimeout(250);
      await expectFits(page);
      await page.screenshot({ path: join(SHOTS, `${name}-${language}-${theme}.png`) });
    };
    const dialogFits = async () => {
      const box = (await page.locator("dialog[open] section").boundingBox())!;
      expect(box.y).toBeGreaterThanOrEqual(0);
      expect(box.y + box.height).toBeLessThanOrEqual(760);
    };
    await shot("cards");
    await page.locator(".viewSwitch button").nth(1).click();
    await page.locator(".listings").waitFor();
    await shot("table");
    await page.locator(".viewSwitch button").nth(0).click();
    await page.locator(".topFilters > button.round").click();
    await dialogFits();
    await shot("filters");
    await page.keyboard.press("Escape");
    await page.locator(".headerAction").click();
    await dialogFits();
    await shot("create");
    await page.keyboard.press("Escape");
    await page.locator(".carousel > article.room .status .roomMore").click();
    await dialogFits();
    await shot("details");
    await page.keyboard.press("Escape");
    await page.locator(".carousel > article.room button.join").click();
    await page.locator(".lobby").waitFor();
    await shot("horror");
  });
});
