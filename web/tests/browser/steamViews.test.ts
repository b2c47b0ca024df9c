import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { buildFixture, launchChromium, serveDist, type StaticServer } from "./harness";

let browser: Browser;
let server: StaticServer;
let page: Page;
let imageRequests: string[];

const IMAGE_DOMAIN = "steamstatic.com";
const shot = (app: number, name: string) => `https://cdn.${IMAGE_DOMAIN}/store_item_assets/steam/apps/${app}/${name}.600x338.jpg`;
const HOSTILE = `<img src="https://evil.example/pixel.png" onerror="window.pwned = 1"><script>window.pwned = 2</script>`;
// A 1x1 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+A8AAQUBAScY42YAAAAASUVORK5CYII=", "base64");

interface StandIn {
  previews: Record<number, unknown>;
  collections: { sale: unknown; recent: unknown };
  storeFails?: boolean;
  peers?: { name: string }[];
}

/** The host's page bridge, answering from the test's table and logging every call. */
async function openWith(standIn: StandIn) {
  page = await browser.newPage({ viewport: { width: 1280, height: 760 } });
  imageRequests = [];
  await page.route(`https://*.${IMAGE_DOMAIN}/**`, (route) => {
    const url = route.request().url();
    imageRequests.push(url);
    return url.includes("broken") ? route.fulfill({ status: 404, body: "" }) : route.fulfill({ contentType: "image/png", body: PNG });
  });
  await page.route("https://evil.example/**", (route) => {
    imageRequests.push(route.request().url());
    return route.abort();
  });
  await page.addInitScript((given: StandIn) => {
    window.log = [];
    window.peers = given.peers ?? [];
    window.__MORVAST_IPC__ = {
      label: "main",
      Channel: class {},
      invoke: async (name: string, args: Record<string, unknown> = {}) => {
        window.log.push(`${name}:${JSON.stringify(args)}`);
        if (name === "game_preview") return given.previews[args.appId as number] ?? null;
        if (name === "steam_collection") return args.sale ? given.collections.sale : given.collections.recent;
        if (name === "open_store") {
          if (given.storeFails) throw "Steam unavailable";
          return null;
        }
        throw `unexpected ${name}`;
      },
    } as unknown as Window["__MORVAST_IPC__"];
  }, standIn);
  await page.goto(`${server.origin}/steam.html`);
}

const row = (sale: string) =>
  `<a href="#" data-ds-appid="570" class="search_result_row"><span class="title">Dota 2</span>${sale}</a>`;
const DEFAULT: StandIn = {
  previews: {
    570: { short_description: "Store text", screenshots: [{ path_thumbnail: shot(570, "a") }, { path_thumbnail: shot(570, "b") }] },
    999999: { short_description: `${HOSTILE} A hidden gem`, screenshots: [{ path_thumbnail: shot(999999, "a") }] },
  },
  collections: {
    sale: row('<div data-discount="40"></div>'),
    recent: row('<div class="search_released responsive_secondrow">19 Jun, 2024</div>'),
  },
};

beforeAll(async () => {
  server = await serveDist(await buildFixture("steam"));
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

beforeEach(async () => {
  await page?.close();
});

const panel = () => page.locator(".popover");
const hoverIcon = (id: number) => page.hover(`#row-${id} .peekTarget`);

describe("the game panel", () => {
  it("opens nothing for a hover under 180 ms, then the preview with the built-in text and the screenshots", async () => {
    await openWith(DEFAULT);
    await hoverIcon(570);
    await page.waitForTimeout(100);
    await page.mouse.move(5, 5);
    await page.waitForTimeout(200);
    expect(await panel().count()).toBe(0);

    await hoverIcon(570);
    await page.waitForSelector(".popover.peek .screens img");
    expect(await panel().getAttribute("role")).toBe("tooltip");
    expect(await panel().locator("p").textContent()).toBe(
      "Две команды по пять героев сражаются за линии и пытаются разрушить вражескую крепость.",
    );
    const images = panel().locator(".screens img");
    expect(await images.evaluateAll((list) => list.map((img) => [img.getAttribute("alt"), img.getAttribute("referrerpolicy")]))).toEqual([
      ["Dota 2 · кадр 1", "no-referrer"],
      ["Dota 2 · кадр 2", "no-referrer"],
    ]);
    await page.mouse.move(5, 5);
    await page.waitForTimeout(50);
    expect(await panel().count()).toBe(0);
  });

  it("replaces the hover panel with the actions on a right click, and keeps them when the pointer leaves", async () => {
    await openWith(DEFAULT);
    await hoverIcon(570);
    await page.waitForSelector(".popover.peek");
    await page.click("#row-570 .peekTarget", { button: "right" });
    await page.mouse.move(5, 5);
    await page.waitForTimeout(300);
    expect(await panel().count()).toBe(1);
    expect(await panel().getAttribute("role")).toBe("dialog");
    expect(await panel().locator("button").allTextContents()).toEqual(["Перейти в магазин Steam", "Голосовать"]);
    // A hover while the actions are open changes nothing.
    await hoverIcon(999999);
    await page.waitForTimeout(300);
    expect(await panel().getAttribute("aria-label")).toBe("Dota 2");

    await panel().locator("button", { hasText: "Голосовать" }).click();
    expect(await panel().count()).toBe(0);
    expect(await page.evaluate(() => window.log.at(-1))).toBe("vote:570");
  });

  it("opens the actions from the keyboard, with voting off for a game not everyone owns", async () => {
    await openWith({ ...DEFAULT, storeFails: true });
    await page.focus("#row-730");
    await page.keyboard.press("Shift+F10");
    expect(await panel().locator("button", { hasText: "Голосовать" }).isDisabled()).toBe(true);
    expect(await panel().textContent()).toContain("Голосование доступно для общих игр.");
    await panel().locator("button", { hasText: "Перейти в магазин Steam" }).click();
    await page.waitForSelector(".popover [role=alert]");
    expect(await panel().locator("[role=alert]").textContent()).toBe("Не удалось открыть магазин.");
    expect(await page.evaluate(() => window.log)).toContain('open_store:{"appId":730}');
  });

  it("shows markup in a store description as text: no element, no script, no request", async () => {
    await openWith(DEFAULT);
    await hoverIcon(999999);
    await page.waitForSelector(".popover.peek .screens img");
    expect(await panel().locator("p").textContent()).toBe("window.pwned = 2 A hidden gem");
    expect(await panel().locator("p *").count()).toBe(0);
    expect(await page.locator("script:not([type=module])").count()).toBe(0);
    expect(await page.evaluate(() => (window as { pwned?: number }).pwned)).toBeUndefined();
    expect(imageRequests.filter((url) => url.includes("evil"))).toEqual([]);
  });

  it("drops an image that fails to load, then shows the note when none is left", async () => {
    const broken = { short_description: "", screenshots: [{ path_thumbnail: shot(570, "broken1") }, { path_thumbnail: shot(570, "ok") }] };
    await openWith({ ...DEFAULT, previews: { 570: broken } });
    await hoverIcon(570);
    await page.waitForFunction(() => document.querySelectorAll(".screens img").length === 1);
    expect(await panel().locator(".screens img").getAttribute("alt")).toBe("Dota 2 · кадр 2");
    await page.close();

    const allBroken = { short_description: "", screenshots: [{ path_thumbnail: shot(570, "broken2") }] };
    await openWith({ ...DEFAULT, previews: { 570: allBroken } });
    await hoverIcon(570);
    // The loading note comes first; the unavailable note follows once the only image has failed.
    await page.waitForFunction(() => document.querySelector(".screens small")?.textContent === "Скриншоты Steam сейчас недоступны");
    expect(await panel().locator(".screens img").count()).toBe(0);
  });
});

describe("store lists and gifts", () => {
  it("lists the sale and the new releases, and shows the unavailable line when the store fails to open", async () => {
    await openWith({ ...DEFAULT, storeFails: true });
    await page.waitForSelector("#sale .steamList button");
    expect(await page.locator("#sale .steamList button").textContent()).toBe("Dota 2−40%");
    expect(await page.locator("#recent .steamList button b").textContent()).toBe("19 июн. 2024 г.");
    await page.click("#sale .steamList button");
    await page.waitForFunction(() => document.querySelector("#sale small")?.textContent?.startsWith("Steam сейчас"));
    expect(await page.locator("#sale .steamList button").count()).toBe(1);
  });

  it("shows the unavailable line when no row is usable", async () => {
    await openWith({ ...DEFAULT, collections: { sale: row('<div data-discount="0"></div>'), recent: 17 } });
    await page.waitForFunction(() => document.querySelectorAll(".steamList small").length === 2 && [...document.querySelectorAll(".steamList small")].every((s) => s.textContent?.startsWith("Steam сейчас")));
  });

  it("walks the gift picker to the store, showing recipients' names as text", async () => {
    const peers = [{ name: '<img src="https://evil.example/x.png" onerror="window.pwned=3">' }, { name: "Макс" }];
    await openWith({ ...DEFAULT, peers });
    await page.click("#gift");
    const games = page.locator("dialog select option");
    expect(await games.first().textContent()).toBe("Dota 2");
    expect(await games.last().textContent()).toBe("R.E.P.O.");
    expect(await page.locator("dialog select").inputValue()).toBe("730");
    await page.click("dialog button.gold");
    expect(await page.locator("dialog .topic b").textContent()).toBe("Counter-Strike 2");
    expect(await page.locator("dialog select option").allTextContents()).toEqual([peers[0].name, "Макс"]);
    await page.click("dialog button.gold");
    expect(await page.locator("dialog").count()).toBe(0);
    expect(await page.evaluate(() => window.log)).toContain('open_store:{"appId":730}');
    expect(await page.evaluate(() => (window as { pwned?: number }).pwned)).toBeUndefined();
    expect(imageRequests).not.toContain("https://evil.example/x.png");
  });
});
