import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useBrowserPages } from "./harness";

const WELCOMED = JSON.stringify({ age: 30, gender: "male" });

const openPage = useBrowserPages();

/** Waits briefly (a frame or two) for the root font size to reach the expected value, then reads it. */
async function settledFontSize(page: Page, expected: number): Promise<number> {
  await page
    .waitForFunction(
      (target) => Math.abs(parseFloat(getComputedStyle(document.documentElement).fontSize) - target) < 0.01,
      expected,
      { timeout: 1000 },
    )
    .catch(() => undefined);
  return rootFontSize(page);
}

const rootFontSize = (page: Page) => page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize));

describe("first start", () => {
  it("shows only the welcome form, then the frame on the home tab without a reload", async () => {
    const page = await openPage();
    await page.locator("main.welcome").waitFor();
    expect(await page.locator(".app").count()).toBe(0);
    expect(await page.locator(".windowBar").count()).toBe(0);
    expect((await page.locator("main.welcome").boundingBox())?.y).toBe(0);
    await page.evaluate(() => ((window as unknown as { marker: number }).marker = 7));
    await page.fill('input[name="age"]', "25");
    await page.selectOption('select[name="gender"]', "female");
    await page.click('button[type="submit"]');
    await page.locator(".app header").waitFor();
    expect(await page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBe(7);
    expect(await page.locator('nav button[aria-current="page"]').getAttribute("aria-label")).toBe("Комнаты");
    expect(await page.evaluate(() => localStorage.getItem("morvast.intro.v1"))).toBe('{"age":25,"gender":"female"}');
    await page.reload();
    await page.locator(".app header").waitFor();
    expect(await page.locator("main.welcome").count()).toBe(0);
  });

  it("keeps what was typed when English is chosen after a failed submit", async () => {
    const page = await openPage();
    await page.fill('input[name="age"]', "17");
    await page.selectOption('select[name="gender"]', "other");
    await page.click('button[type="submit"]');
    const alert = page.locator('[role="alert"]');
    expect(await alert.textContent()).toBe("Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.");
    await page.click('.languages button[lang="en"]');
    expect(await alert.textContent()).toBe("The closed test is for adults only. Enter an age from 18 to 99.");
    expect(await page.inputValue('input[name="age"]')).toBe("17");
    expect(await page.inputValue('select[name="gender"]')).toBe("other");
    expect(await page.locator("h1").textContent()).toBe("Let\u2019s get to know you");
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
    expect(await page.locator("main.welcome").count()).toBe(1);
  });

  it("opens a legal page without submitting or emptying the form", async () => {
    const page = await openPage();
    await page.context().route("https://morvast.app/**", (route) => route.fulfill({ body: "legal", contentType: "text/plain" }));
    await page.fill('input[name="age"]', "40");
    const popup = page.waitForEvent("popup");
    await page.click("button.yellow >> nth=0");
    expect((await popup).url()).toBe("https://morvast.app/terms");
    expect(await page.inputValue('input[name="age"]')).toBe("40");
    expect(await page.locator('[role="alert"]').count()).toBe(0);
  });
});

describe("appearance and size", () => {
  it("applies the theme at once from the compact toggle and the full panel", async () => {
    const page = await openPage();
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    const background = () => page.evaluate(() => getComputedStyle(document.querySelector("main.welcome")!).backgroundColor);
    expect(await theme()).toBe("dark");
    const dark = await background();
    const toggle = page.locator(".quickAppearance button.round");
    expect(await toggle.getAttribute("aria-label")).toBe("Тема · Светлая");
    await toggle.click();
    expect(await theme()).toBe("light");
    expect(await background()).not.toBe(dark);
    expect(await toggle.getAttribute("aria-label")).toBe("Тема · Тёмная");

    const frame = await openPage({ "intro.v1": WELCOMED });
    await frame.click("button.account");
    await frame.click('.accountOptions button:has-text("Внешний вид")');
    await frame.click('.themes button:has-text("Светлая")');
    expect(await frame.evaluate(() => document.documentElement.dataset.theme)).toBe("light");
    expect(await frame.locator('.themes button[aria-pressed="true"]').textContent()).toContain("Светлая");
  });

  it("applies the size choice at once", async () => {
    const page = await openPage({ "intro.v1": WELCOMED }, { viewport: { width: 1920, height: 1080 } });
    await page.locator(".app").waitFor();
    expect(await rootFontSize(page)).toBe(19);
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Настройки")');
    const scale = 'dialog label:has-text("Масштаб в большом окне") select';
    await page.selectOption(scale, "31");
    expect(await settledFontSize(page, 29.376)).toBeCloseTo(29.376, 2);
    await page.selectOption(scale, "16");
    expect(await settledFontSize(page, 16)).toBe(16);
    expect(await page.evaluate(() => localStorage.getItem("morvast.size"))).toBe("16");
  });

  it.each([
    [1280, 760, {}, 19],
    [980, 640, { size: "31" }, 16],
    [1920, 1080, { size: "31" }, 29.376],
    [1920, 1080, { size: "22" }, 22],
    [1920, 1080, { size: "20" }, 19],
  ])("root size at %i×%i with %j is %f px", async (width, height, stored, expected) => {
    const page = await openPage({ "intro.v1": WELCOMED, ...stored }, { viewport: { width, height } });
    await page.locator(".app").waitFor();
    expect(await rootFontSize(page)).toBeCloseTo(expected, 2);
  });
});

describe("dialogs and the account menu", () => {
  async function frame() {
    const page = await openPage({ "intro.v1": WELCOMED });
    await page.locator(".app").waitFor();
    return page;
  }
  const openSettings = async (page: Page) => {
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Настройки")');
    await page.locator("dialog[open]").waitFor();
  };

  it("closes a dialog on Escape, on the backdrop and on its close button, but not on a press inside", async () => {
    const page = await frame();
    await openSettings(page);
    expect(await page.locator("dialog[open]").getAttribute("aria-label")).toBe("Настройки");
    await page.keyboard.press("Escape");
    expect(await page.locator("dialog").count()).toBe(0);

    await openSettings(page);
    await page.click("dialog section p >> nth=0");
    expect(await page.locator("dialog[open]").count()).toBe(1);
    await page.mouse.click(4, 4);
    expect(await page.locator("dialog").count()).toBe(0);

    await openSettings(page);
    await page.click('dialog button[aria-label="Закрыть"]');
    expect(await page.locator("dialog").count()).toBe(0);
  });

  it("closes the account menu on Escape with the focus on the account button, and on an outside press", async () => {
    const page = await frame();
    const account = page.locator("button.account");
    await account.click();
    expect(await account.getAttribute("aria-expanded")).toBe("true");
    await page.keyboard.press("Escape");
    expect(await page.locator("#accountOptions").count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.classList.contains("account"))).toBe(true);

    await account.click();
    await page.mouse.click(700, 400);
    expect(await page.locator("#accountOptions").count()).toBe(0);

    await account.click();
    await account.click();
    expect(await page.locator("#accountOptions").count()).toBe(0);
  });

  it("opens the profile editor in the wide dialog and the settings in the common one", async () => {
    const page = await frame();
    expect(await page.locator("header").getAttribute("class")).toBe("homeHeader");
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Профиль")');
    await page.locator("dialog[open] .editor").waitFor();
    expect(await page.locator("dialog[open]").getAttribute("class")).toBe("editorDialog");
    const wide = (await page.locator("dialog[open]").boundingBox())!.width;
    await page.keyboard.press("Escape");
    await openSettings(page);
    expect(await page.locator("dialog[open]").getAttribute("class")).toBeNull();
    expect((await page.locator("dialog[open]").boundingBox())!.width).toBeLessThan(wide);
  });

  it("saves the profile and shows its name on the account button at once", async () => {
    const page = await frame();
    expect(await page.locator("button.account").getAttribute("aria-label")).toBe("Аккаунт Леры");
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Профиль")');
    const name = page.locator('dialog .profileGrid input >> nth=0');
    expect(await name.inputValue()).toBe("Лера");
    await name.fill("Ника");
    await page.fill('dialog input[placeholder="Ссылка Steam или SteamID64"]', "76561198000000001");
    await page.click("dialog button.gold");
    expect(await page.locator("dialog").count()).toBe(0);
    expect(await page.locator("button.account").getAttribute("aria-label")).toBe("Аккаунт Ника");
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.profile.v1")))!)).toEqual({
      name: "Ника",
      age: 30,
      country: "",
      about: "",
      likes: [],
      steam: "profiles/76561198000000001",
    });
  });

  it.each([
    ["button.pilotButton", "live"],
    ["button.pairLink", "pair"],
  ])("opens the voice module from %s in its mode, with the account menu, no navigation before a login, and the way back", async (opener, mode) => {
    const page = await frame();
    await page.click(opener);
    const module = page.locator(".app .pilot");
    await module.waitFor();
    expect(await module.getAttribute("data-mode")).toBe(mode);
    expect(await page.locator(".app .pilot nav").count()).toBe(0);
    expect(await page.locator(".app .pilot button.account").count()).toBe(1);
    expect(await page.locator("button.pilotButton").count()).toBe(0);
    await page.click('.pilot .callView header button[aria-label="Закрыть"]');
    await page.locator("button.pilotButton").waitFor();
    expect(await module.count()).toBe(0);
    expect(await page.locator('nav button[aria-current="page"]').getAttribute("aria-label")).toBe("Комнаты");
  });

  it("offers a way back when the voice module cannot be loaded, and loads it on the next try", async () => {
    const page = await frame();
    await page.route("**/assets/Pilot-*", (route) => route.abort());
    await page.click("button.pilotButton");
    const alert = page.locator('.app [role="alert"]');
    await alert.waitFor();
    expect(await alert.locator("p").textContent()).toBe("Не удалось подключиться. Проверьте сеть и попробуйте снова.");
    await alert.locator("button").click();
    await page.locator("button.pilotButton").waitFor();
    expect(await page.locator('nav button[aria-current="page"]').getAttribute("aria-label")).toBe("Комнаты");

    await page.unroute("**/assets/Pilot-*");
    await page.click("button.pilotButton");
    await page.locator(".app .pilot").waitFor();
    expect(await page.locator('.app [role="alert"]').count()).toBe(0);
  });
});

describe("dialog backdrop", () => {
  it("stays open when a press starts inside the section and ends on the backdrop", async () => {
    const page = await openPage({ "intro.v1": WELCOMED });
    await page.click("button.account");
    await page.click('.accountOptions button:has-text("Профиль")');
    const field = (await page.locator("dialog .profileGrid input >> nth=0").boundingBox())!;
    await page.mouse.move(field.x + 5, field.y + 5);
    await page.mouse.down();
    await page.mouse.move(4, 4);
    await page.mouse.up();
    expect(await page.locator("dialog[open]").count()).toBe(1);
  });
});
