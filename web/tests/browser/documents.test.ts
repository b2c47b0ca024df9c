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

describe("voice module", () => {
  it("loads on demand, its style sheet applied before the module resolves", async () => {
    const { page, errors } = await pages.open("/index.html");
    const requested: string[] = [];
    page.on("request", (request) => requested.push(new URL(request.url()).pathname));
    // Hold the module's style sheet back: the import must wait for it.
    await page.route("**/assets/Pilot-*.css", async (route) => {
      await new Promise((done) => setTimeout(done, 400));
      await route.continue();
    });
    expect(requested).toEqual([]);

    const seen = await page.evaluate(async () => {
      const module = await window.morvastPages!.loadVoiceModule();
      const pilotSheet = [...document.styleSheets].find((sheet) => /\/assets\/Pilot-/.test(sheet.href ?? ""));
      return {
        exports: Object.keys(module),
        sheetRules: pilotSheet ? pilotSheet.cssRules.length : -1,
        links: [...document.querySelectorAll("link")].map((link) => ({
          rel: link.rel,
          href: new URL(link.href).pathname,
          crossOrigin: link.getAttribute("crossorigin"),
        })),
      };
    });
    expect(seen.exports).toEqual(expect.arrayContaining(["VoiceModule"]));
    expect(seen.sheetRules).toBeGreaterThan(0);

    const pilotLinks = seen.links.filter((link) => link.href.startsWith("/assets/Pilot-"));
    expect(pilotLinks.map((link) => link.rel).sort()).toEqual(["modulepreload", "stylesheet"]);
    expect(pilotLinks.every((link) => link.crossOrigin === "")).toBe(true);
    // Dependencies the page already has are not added again.
    const hrefs = seen.links.map((link) => link.href);
    expect(new Set(hrefs).size).toBe(hrefs.length);

    // Its script and its style sheet, each once (compared by kind: the names' hashes vary).
    const pilotRequests = requested.filter((path) => path.startsWith("/assets/Pilot-"));
    expect(pilotRequests.map((path) => path.slice(path.lastIndexOf("."))).sort()).toEqual([".css", ".js"]);
    expect(errors).toEqual([]);
    expect(pages.server.misses()).toEqual([]);
    await page.close();
  });

  it("fails when its style sheet cannot load, and loads on the next attempt", async () => {
    const { page } = await pages.open("/index.html");
    await page.route("**/assets/Pilot-*.css", (route) => route.abort());
    const first = await page.evaluate(() =>
      window.morvastPages!.loadVoiceModule().then(
        () => "loaded",
        (error: unknown) => String(error),
      ),
    );
    expect(first).toMatch(/Unable to preload CSS/);
    await page.unroute("**/assets/Pilot-*.css");
    const second = await page.evaluate(async () => Object.keys(await window.morvastPages!.loadVoiceModule()));
    expect(second).toContain("VoiceModule");
    await page.close();
  });
});
