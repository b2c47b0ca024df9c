import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { collectionCache, loadCollection, parseCollection } from "../../../src/main/steam/collections";

const NOW = Date.parse("2025-03-01T12:00:00Z");

function row(fields: { id?: string; title?: string; discount?: string; released?: string }): string {
  const id = fields.id === undefined ? "" : ` data-ds-appid="${fields.id}"`;
  const discount = fields.discount === undefined ? "" : `<div class="search_discount_block" data-discount="${fields.discount}"></div>`;
  const released = fields.released === undefined ? "" : `<div class="search_released responsive_secondrow">\n  ${fields.released}  </div>`;
  return `<a href="https://store/app/${fields.id}/"${id} class="search_result_row"><span class="title"> ${fields.title ?? "Game"} </span>${released}${discount}</a>`;
}

describe("parseCollection, sale list", () => {
  it.each([
    ["discount 0 and above 100 skipped, 100 taken", [row({ id: "1", discount: "0" }), row({ id: "2", discount: "101" }), row({ id: "3", discount: "100" })], [{ id: 3, title: "Game", detail: "−100%" }]],
    ["a bundle row skipped", [row({ id: "10,20", discount: "50" }), row({ id: "4", discount: "15" })], [{ id: 4, title: "Game", detail: "−15%" }]],
    ["the same app twice taken once", [row({ id: "5", title: "First", discount: "10" }), row({ id: "5", title: "Again", discount: "20" })], [{ id: 5, title: "First", detail: "−10%" }]],
    ["only &amp; and &#39; decoded in titles", [row({ id: "6", title: "Tom &amp; Jerry&#39;s &lt;b&gt; &quot;", discount: "5" })], [{ id: 6, title: "Tom & Jerry's &lt;b&gt; &quot;", detail: "−5%" }]],
    ["an empty title skipped", [row({ id: "7", title: "  ", discount: "5" })], []],
    ["app id 0 and one over 2^32 - 1 skipped", [row({ id: "0", discount: "5" }), row({ id: "4294967296", discount: "5" })], []],
  ])("%s", (_, rows, expected) => {
    expect(parseCollection(rows.join("\n"), true, NOW)).toEqual(expected);
  });

  it("stops at eight items in the store's order", () => {
    const rows = Array.from({ length: 11 }, (_, i) => row({ id: String(i + 1), discount: "30" }));
    expect(parseCollection(rows.join(""), true, NOW).map((item) => item.id)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });
});

describe("parseCollection, new releases", () => {
  it.each([
    ["a past date taken as printed", row({ id: "1", released: "19 Jun, 2024" }), [{ id: 1, title: "Game", detail: "19 Jun, 2024" }]],
    ["a future date skipped", row({ id: "2", released: "1 Jan, 2099" }), []],
    ["an empty date skipped", row({ id: "3", released: "" }), []],
    ["a date that does not parse skipped", row({ id: "4", released: "Coming soon" }), []],
    ["a discount alone is no date", row({ id: "5", discount: "50" }), []],
  ])("%s", (_, rows, expected) => {
    expect(parseCollection(rows, false, NOW)).toEqual(expected);
  });
});

describe("loadCollection", () => {
  let time = NOW;
  const now = () => time;

  beforeEach(() => {
    collectionCache.clear();
    time = NOW;
  });
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    delete window.morvastDesktop;
  });

  function host(answer: () => Promise<unknown>) {
    const invoke = vi.fn(answer);
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    return invoke;
  }

  it("asks steam_collection once per ten minutes", async () => {
    const invoke = host(async () => row({ id: "570", title: "Dota 2", discount: "40" }));
    await expect(loadCollection(true, now)).resolves.toEqual([{ id: 570, title: "Dota 2", detail: "−40%" }]);
    time += 10 * 60 * 1000 - 1;
    await loadCollection(true, now);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("steam_collection", { sale: true });
    time += 1;
    await loadCollection(true, now);
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["no usable row", async () => row({ id: "570", discount: "0" })],
    ["an answer that is not text", async () => ({ results_html: "<a>" })],
    ["a failing command", async () => Promise.reject("Steam unavailable")],
  ])("rejects and caches nothing on %s", async (_, answer) => {
    const invoke = host(answer);
    await expect(loadCollection(true, now)).rejects.toBeDefined();
    await expect(loadCollection(true, now)).rejects.toBeDefined();
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(collectionCache.size).toBe(0);
  });

  it("keeps the sale list and the new releases apart", async () => {
    window.morvastDesktop = {
      collection: async (sale: boolean) => (sale ? row({ id: "1", discount: "10" }) : row({ id: "2", released: "1 Feb, 2025" })),
    };
    await expect(loadCollection(true, now)).resolves.toEqual([{ id: 1, title: "Game", detail: "−10%" }]);
    await expect(loadCollection(false, now)).resolves.toEqual([{ id: 2, title: "Game", detail: "1 Feb, 2025" }]);
  });
});
