import { afterEach, describe, expect, it, vi } from "vitest";
import {
  EMPTY_PREVIEW_LIFETIME_MS,
  PREVIEW_LIFETIME_MS,
  createPreviewCache,
  loadGamePreview,
  previewImages,
  previewText,
  type GamePreviewData,
} from "../../../src/main/steam/gamePreview";

const DOMAIN = "steamstatic.com";
const shot = (path_thumbnail: unknown) => ({ path_thumbnail });
const thumb = (name: string, app = 570, host = `cdn.${DOMAIN}`) => `https://${host}/store_item_assets/steam/apps/${app}/${name}.jpg`;

describe("previewImages", () => {
  it.each([
    ["four valid screenshots give three", [shot(thumb("a")), shot(thumb("b")), shot(thumb("c")), shot(thumb("d"))], [thumb("a"), thumb("b"), thumb("c")]],
    ["the same address twice gives one", [shot(thumb("a")), shot(thumb("a").replace("https://cdn", "https://CDN"))], [thumb("a")]],
    ["another host", [shot(thumb("a", 570, "cdn.evil.example")), shot(thumb("b", 570, `evil${DOMAIN}`))], []],
    ["the bare image domain is not a subdomain", [shot(thumb("a", 570, DOMAIN))], []],
    ["plain HTTP", [shot(thumb("a").replace("https:", "http:"))], []],
    ["another app's path", [shot(thumb("a", 730)), shot(thumb("b", 5700))], []],
    ["user name or password", [shot(`https://user:pw@cdn.${DOMAIN}/apps/570/a.jpg`), shot(`https://user@cdn.${DOMAIN}/apps/570/b.jpg`)], []],
    ["entries without a text thumbnail count as absent", [null, 7, shot(undefined), shot(42), shot("not an address"), shot(thumb("a"))], [thumb("a")]],
  ])("%s", (_, screenshots, expected) => {
    expect(previewImages(screenshots, 570, DOMAIN)).toEqual(expected);
  });

  it.each([["a text", "https://x"], ["an object", { 0: shot(thumb("a")) }], ["null", null]])("a non-array %s gives none", (_, value) => {
    expect(previewImages(value, 570, DOMAIN)).toEqual([]);
  });
});

describe("previewText", () => {
  it.each([
    ["markup removed, white space folded", "  Every <b>day</b>,\n\tplayers  <br/>fight. ", "Every day, players fight."],
    ["exactly 128 characters stay whole", "x".repeat(128), "x".repeat(128)],
    ["200 characters become 125 and an ellipsis", "y".repeat(200), `${"y".repeat(125)}…`],
    ["white space before the cut goes", `${"z".repeat(124)}      ${"w".repeat(80)}`, `${"z".repeat(124)}…`],
    ["not a text", 17, ""],
    ["an unclosed tag stays", "a < b", "a < b"],
  ])("%s", (_, description, expected) => {
    expect(previewText(description)).toBe(expected);
  });

  it("never ends the cut on half a surrogate pair", () => {
    const text = previewText(`${"x".repeat(124)}🎮${"y".repeat(20)}`);
    expect(text).toBe(`${"x".repeat(124)}…`);
  });
});

describe("loadGamePreview", () => {
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    vi.unstubAllGlobals();
  });

  it("asks game_preview with the language flag and cleans the record", async () => {
    const invoke = vi.fn(async () => ({ short_description: "A <i>game</i>", screenshots: [shot(thumb("a"))] }));
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await expect(loadGamePreview(570)).resolves.toEqual({ text: "A game", images: [thumb("a")] });
    expect(invoke).toHaveBeenCalledWith("game_preview", { appId: 570, english: false });
  });

  it("reads the page's own route outside the host, at the app's data", async () => {
    const fetch = vi.fn<(input: RequestInfo | URL) => Promise<Response>>(async () => new Response(JSON.stringify({ 570: { data: { short_description: "Hi", screenshots: "none" } } })));
    vi.stubGlobal("fetch", fetch);
    await expect(loadGamePreview(570)).resolves.toEqual({ text: "Hi", images: [] });
    expect(fetch.mock.calls[0][0]).toBe("/steam-preview/570");
  });

  it("takes a record that is not an object as one without members", async () => {
    window.__MORVAST_IPC__ = { invoke: async () => "<html>", Channel: class {}, label: "main" };
    await expect(loadGamePreview(570)).resolves.toEqual({ text: "", images: [] });
  });
});

describe("the preview cache", () => {
  const full: GamePreviewData = { text: "t", images: ["https://cdn.steamstatic.com/apps/1/a.jpg"] };

  function setUp(answer: (id: number) => Promise<GamePreviewData> = async () => full) {
    let time = 1_000_000;
    const load = vi.fn(answer);
    const cache = createPreviewCache(load, () => time);
    return { cache, load, advance: (ms: number) => (time += ms) };
  }

  it("shares one pending entry between concurrent asks", async () => {
    let release!: (value: GamePreviewData) => void;
    const { cache, load } = setUp(() => new Promise((resolve) => (release = resolve)));
    const first = cache.get("ru", 570);
    const second = cache.get("ru", 570);
    expect(second).toBe(first);
    release(full);
    await expect(first).resolves.toBe(full);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("keeps a language's entry apart from the other's", async () => {
    const { cache, load } = setUp();
    await cache.get("ru", 570);
    await cache.get("en", 570);
    await cache.get("ru", 570);
    expect(load).toHaveBeenCalledTimes(2);
    expect(cache.keys()).toEqual(["ru570", "en570"]);
  });

  it("asks again after ten minutes", async () => {
    const { cache, load, advance } = setUp();
    await cache.get("ru", 570);
    advance(PREVIEW_LIFETIME_MS - 1);
    await cache.get("ru", 570);
    expect(load).toHaveBeenCalledTimes(1);
    advance(1);
    await cache.get("ru", 570);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["an answer with no images", async () => ({ text: "only text", images: [] })],
    ["a failure", async () => Promise.reject(new Error("Steam unavailable"))],
  ])("keeps %s for 30 seconds only, as an empty preview", async (_, answer) => {
    const { cache, load, advance } = setUp(answer);
    const preview = await cache.get("ru", 570);
    expect(preview.images).toEqual([]);
    advance(EMPTY_PREVIEW_LIFETIME_MS - 1);
    await cache.get("ru", 570);
    expect(load).toHaveBeenCalledTimes(1);
    advance(1);
    await cache.get("ru", 570);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("drops the first-inserted entry at the 65th game, even one used a moment ago", async () => {
    const { cache, load } = setUp();
    for (let id = 1; id <= 64; id++) await cache.get("ru", id);
    await cache.get("ru", 1);
    expect(load).toHaveBeenCalledTimes(64);
    await cache.get("ru", 65);
    expect(cache.keys()).toHaveLength(64);
    expect(cache.keys()[0]).toBe("ru2");
    await cache.get("ru", 1);
    expect(load).toHaveBeenCalledTimes(66);
    expect(cache.keys().at(-1)).toBe("ru1");
  });
});
