import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openPages, type Pages } from "./harness";

let pages: Pages;

beforeAll(async () => {
  pages = await openPages();
});

afterAll(async () => {
  await pages?.close();
});

describe("page documents", () => {
  it.each([
    ["/index.html", "MORVAST", /\/assets\/index-.*\.css$/],
    ["/overlay.html", "MORVAST · Оверлей", /\/assets\/overlay-.*\.css$/],
  ])("%s loads with its scripts, sheets and face without misses", async (path, title, pageSheet) => {
    const before = pages.server.requests.length;
    const { page, errors, failedRequests } = await pages.open(path);
    expect(await page.title()).toBe(title);
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("ru");
    expect(await page.locator("#root").count()).toBe(1);

    // Both style sheets applied: the font faces (five of one family) and the page's own sheet.
    const sheets = await page.evaluate(() =>
      [...document.styleSheets].map((sheet) => ({ href: sheet.href ?? "", rules: sheet.cssRules.length })),
    );
    expect(sheets).toHaveLength(2);
    expect(sheets.every((sheet) => sheet.rules > 0)).toBe(true);
    expect(sheets[1].href).toMatch(pageSheet);
    const faces = await page.evaluate(() => [...document.fonts].map((face) => face.family));
    expect(faces).toEqual(Array(5).fill("Nunito Variable"));

    // The page's text pulls in the subsets it needs.
    await page.evaluate(() => document.fonts.load('16px "Nunito Variable"', "Привет"));
    expect(await page.evaluate(() => document.fonts.check('16px "Nunito Variable"', "Привет"))).toBe(true);

    expect(errors).toEqual([]);
    expect(failedRequests).toEqual([]);
    const served = pages.server.requests.slice(before);
    expect(served.filter((r) => r.status !== 200 && r.path !== "/favicon.ico")).toEqual([]);
    expect(served.some((r) => /\/assets\/Pilot-/.test(r.path))).toBe(false);
    await page.close();
  });
});

const WELCOMED = '{"age":25,"gender":"female"}';

// Opens the main page past the welcome gate; the voice module loads only when the shell asks for it.
async function openFrame() {
  const opened = await pages.open("/index.html");
  await opened.page.evaluate((record) => localStorage.setItem("morvast.intro.v1", record), WELCOMED);
  await opened.page.reload({ waitUntil: "load" });
  await opened.page.waitForSelector(".pilotButton");
  return opened;
}

describe("voice module", () => {
  it("is no test hook of the product page", async () => {
    const { page } = await pages.open("/index.html");
    expect(await page.evaluate(() => Object.keys(window).filter((name) => name.startsWith("morvast")))).toEqual([]);
    await page.close();
  });

  it("loads on demand, its style sheet applied before its view shows", async () => {
    const { page, errors } = await openFrame();
    const requested: string[] = [];
    page.on("request", (request) => requested.push(new URL(request.url()).pathname));
    // Hold the module's style sheet back: the view must wait for it.
    await page.route("**/assets/Pilot-*.css", async (route) => {
      await new Promise((done) => setTimeout(done, 400));
      await route.continue();
    });
    expect(requested).toEqual([]);

    // Records the module sheet's rules at the moment the module's view enters the page.
    await page.evaluate(() => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector(".pilot")) return;
        const sheet = [...document.styleSheets].find((candidate) => /\/assets\/Pilot-/.test(candidate.href ?? ""));
        document.body.dataset.pilotRulesAtView = String(sheet ? sheet.cssRules.length : -1);
        observer.disconnect();
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    await page.click(".pilotButton");
    await page.waitForSelector('.pilot[data-mode="live"]');
    expect(Number(await page.evaluate(() => document.body.dataset.pilotRulesAtView))).toBeGreaterThan(0);

    const links = await page.evaluate(() =>
      [...document.querySelectorAll("link")].map((link) => ({
        rel: link.rel,
        href: new URL(link.href).pathname,
        crossOrigin: link.getAttribute("crossorigin"),
      })),
    );
    const pilotLinks = links.filter((link) => link.href.startsWith("/assets/Pilot-"));
    expect(pilotLinks.map((link) => link.rel).sort()).toEqual(["modulepreload", "stylesheet"]);
    expect(pilotLinks.every((link) => link.crossOrigin === "")).toBe(true);
    // Dependencies the page already has are not added again.
    const hrefs = links.map((link) => link.href);
    expect(new Set(hrefs).size).toBe(hrefs.length);

    // Its script and its style sheet, each once (compared by kind: the names' hashes vary).
    const pilotRequests = requested.filter((path) => path.startsWith("/assets/Pilot-"));
    expect(pilotRequests.map((path) => path.slice(path.lastIndexOf("."))).sort()).toEqual([".css", ".js"]);
    expect(errors).toEqual([]);
    expect(pages.server.misses()).toEqual([]);
    await page.close();
  });

  it("fails when its style sheet cannot load, and loads on the next attempt", async () => {
    const { page } = await openFrame();
    await page.route("**/assets/Pilot-*.css", (route) => route.abort());
    await page.click(".pilotButton");
    await page.waitForSelector('[role="alert"]');
    expect(await page.textContent('[role="alert"] p')).toBe("Не удалось подключиться. Проверьте сеть и попробуйте снова.");
    expect(await page.locator(".pilot").count()).toBe(0);
    await page.unroute("**/assets/Pilot-*.css");
    await page.click('[role="alert"] button');
    await page.click(".pilotButton");
    await page.waitForSelector('.pilot[data-mode="live"]');
    await page.close();
  });
});
