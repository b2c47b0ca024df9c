// The store's sale list and new co-op releases, read from its search results and cached per list.
import { callCommand } from "../../shared/bridge";
import { fetchJson, member } from "./fetchJson";
import { appIdOf } from "./steamText";

export interface CollectionItem {
  id: number;
  title: string;
  /** Sale list: "−", the discount and "%"; new releases: the release date as the store printed it. */
  detail: string;
}

const ITEM_LIMIT = 8;
const COLLECTION_LIFETIME_MS = 10 * 60 * 1000;
const COLLECTION_TIMEOUT_MS = 8000;
const APP_ID = /\bdata-ds-appid="(\d+)"/;
const TITLE = /class="title">([^<]*)/;
const DISCOUNT = /\bdata-discount="(\d+)"/;
const RELEASED = /class="search_released [^"]+">\s*([^<]*)/;

/** The usable rows of a results text, at most eight, in the store's order. */
export function parseCollection(results: string, sale: boolean, now: number): CollectionItem[] {
  const items: CollectionItem[] = [];
  const taken = new Set<number>();
  for (const row of results.split("</a>")) {
    const digits = APP_ID.exec(row)?.[1];
    const id = digits === undefined ? undefined : appIdOf(digits);
    const title = (TITLE.exec(row)?.[1] ?? "").trim().replaceAll("&amp;", "&").replaceAll("&#39;", "'");
    if (id === undefined || title === "" || taken.has(id)) continue;
    const detail = sale ? saleDetail(row) : releaseDetail(row, now);
    if (detail === undefined) continue;
    taken.add(id);
    items.push({ id, title, detail });
    if (items.length === ITEM_LIMIT) break;
  }
  return items;
}

function saleDetail(row: string): string | undefined {
  const discount = Number(DISCOUNT.exec(row)?.[1] ?? "0");
  return discount >= 1 && discount <= 100 ? `\u2212${discount}%` : undefined;
}

function releaseDetail(row: string, now: number): string | undefined {
  const date = (RELEASED.exec(row)?.[1] ?? "").trim();
  const time = Date.parse(date);
  return date !== "" && !Number.isNaN(time) && time <= now ? date : undefined;
}

interface CollectionEntry {
  items: CollectionItem[];
  expires: number;
}

export const collectionCache = new Map<boolean, CollectionEntry>();

function resultsText(sale: boolean): Promise<unknown> {
  return callCommand<unknown>({
    command: "steam_collection",
    args: { sale },
    desktop: { method: "collection", args: [sale] },
    browser: async () => member(await fetchJson(`/steam-search/${sale ? "sale" : "recent"}`, COLLECTION_TIMEOUT_MS), "results_html"),
  });
}

/** One to eight items; rejects on any failure or when no row is usable, and then caches nothing. */
export async function loadCollection(sale: boolean, now: () => number = Date.now): Promise<CollectionItem[]> {
  const cached = collectionCache.get(sale);
  if (cached && cached.expires > now()) return cached.items;
  const results = await resultsText(sale);
  if (typeof results !== "string") throw new Error("The search results are not text");
  const items = parseCollection(results, sale, now());
  if (items.length === 0) throw new Error("No usable search result");
  collectionCache.set(sale, { items, expires: now() + COLLECTION_LIFETIME_MS });
  return items;
}
