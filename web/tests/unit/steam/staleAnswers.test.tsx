import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { collectionCache } from "../../../src/main/steam/collections";
import { GamePreview } from "../../../src/main/steam/gamePeek";
import { SteamCollection } from "../../../src/main/steam/steamCollection";

let host: HTMLElement;
let pending: Map<string, (value: unknown) => void>;

const shot = (app: number, name: string) => ({ path_thumbnail: `https://cdn.steamstatic.com/apps/${app}/${name}.jpg` });

beforeEach(() => {
  pending = new Map();
  collectionCache.clear();
  const later = (key: string) => new Promise((resolve) => pending.set(key, resolve));
  window.morvastDesktop = {
    preview: (appId: number) => later(`preview:${appId}`),
    collection: (sale: boolean) => later(`collection:${sale}`),
  };
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(async () => {
  await act(async () => render(null, host));
  host.remove();
  delete window.morvastDesktop;
});

async function settle(key: string, value: unknown) {
  await act(async () => {
    pending.get(key)!(value);
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("answers for what a view no longer shows", () => {
  it("a preview shows the game it shows now, and a new game starts with no failed images", async () => {
    await act(async () => render(<GamePreview id={910001} />, host));
    await settle("preview:910001", { short_description: "First", screenshots: [shot(910001, "a")] });
    await act(async () => {
      host.querySelector("img")!.dispatchEvent(new Event("error"));
    });
    expect(host.textContent).toContain("Скриншоты Steam сейчас недоступны");

    await act(async () => render(<GamePreview id={910002} />, host));
    expect(host.textContent).toContain("Загружаем из Steam…");
    await settle("preview:910002", { short_description: "Second", screenshots: [shot(910002, "a")] });
    expect(host.querySelector("p")?.textContent).toBe("Second");
    expect(host.querySelectorAll("img")).toHaveLength(1);
  });

  it("a late preview of the game shown before is ignored", async () => {
    await act(async () => render(<GamePreview id={910003} />, host));
    await act(async () => render(<GamePreview id={910004} />, host));
    await settle("preview:910004", { short_description: "Now", screenshots: [] });
    await settle("preview:910003", { short_description: "Before", screenshots: [] });
    expect(host.querySelector("p")?.textContent).toBe("Now");
  });

  it("a late list of the other kind is ignored, and the failure of the earlier list does not stick", async () => {
    await act(async () => render(<SteamCollection sale />, host));
    await act(async () => render(<SteamCollection sale={false} />, host));
    await settle("collection:true", 42);
    expect(host.textContent).toBe("Загружаем из Steam…");
    await settle("collection:false", '<a data-ds-appid="570"><span class="title">Dota 2</span><div class="search_released x">1 Feb, 2020</div></a>');
    expect(host.querySelector("button")?.getAttribute("title")).toBe("Dota 2");
    expect(host.querySelector("small")?.textContent).toBe("Подборка Steam · доступность зависит от региона");
  });
});
