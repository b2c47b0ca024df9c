// One game's store preview: its cleaned description and up to three screenshot thumbnails, cached per language.
import { callCommand } from "../../shared/bridge";
import { currentLanguage } from "../i18n";
import { steamImageHost } from "../platform/deploymentSettings";
import { fetchJson, member } from "./fetchJson";
import { cutUnits } from "./steamText";

export interface GamePreviewData {
  text: string;
  images: string[];
}

const TEXT_LIMIT = 128;
const TEXT_CUT = 125;
const IMAGE_LIMIT = 3;
const PREVIEW_TIMEOUT_MS = 7000;

/** The screenshot thumbnails of a store record that the pages may show: HTTPS on the image domain, this app's. */
export function previewImages(screenshots: unknown, appId: number, imageDomain: string): string[] {
  if (!Array.isArray(screenshots)) return [];
  const taken: string[] = [];
  for (const shot of screenshots) {
    const thumbnail = member(shot, "path_thumbnail");
    let address: URL;
    try {
      address = new URL(typeof thumbnail === "string" ? thumbnail : "");
    } catch {
      continue;
    }
    const fits =
      address.protocol === "https:" &&
      address.hostname.endsWith(`.${imageDomain}`) &&
      address.username === "" &&
      address.password === "" &&
      address.pathname.includes(`/apps/${appId}/`);
    if (fits && !taken.includes(address.href)) taken.push(address.href);
    if (taken.length === IMAGE_LIMIT) break;
  }
  return taken;
}

/** The store description as plain text: tags removed, white space folded, at most 128 characters. */
export function previewText(description: unknown): string {
  if (typeof description !== "string") return "";
  const text = description.replace(/<[^>]*>/g, "").replace(/\s+/g, " ").trim();
  return text.length > TEXT_LIMIT ? `${cutUnits(text, TEXT_CUT).trimEnd()}\u2026` : text;
}

export function previewFromRecord(record: unknown, appId: number, imageDomain = steamImageHost): GamePreviewData {
  return {
    text: previewText(member(record, "short_description")),
    images: previewImages(member(record, "screenshots"), appId, imageDomain),
  };
}

export async function loadGamePreview(appId: number): Promise<GamePreviewData> {
  const english = currentLanguage() === "en";
  const record = await callCommand<unknown>({
    command: "game_preview",
    args: { appId, english },
    desktop: { method: "preview", args: [appId, english] },
    browser: async () => {
      const answer = await fetchJson(`/steam-preview/${english ? "en/" : ""}${appId}`, PREVIEW_TIMEOUT_MS);
      return member(member(answer, String(appId)), "data");
    },
  });
  return previewFromRecord(record, appId);
}

interface CacheEntry {
  expires: number;
  data: Promise<GamePreviewData>;
}

export const PREVIEW_LIFETIME_MS = 10 * 60 * 1000;
export const EMPTY_PREVIEW_LIFETIME_MS = 30 * 1000;
export const PREVIEW_CACHE_SIZE = 64;

export interface PreviewCache {
  /** The pending or finished preview for the language and game; never rejects. */
  get(language: string, appId: number): Promise<GamePreviewData>;
  keys(): string[];
}

/** First in, first out: a hit moves nothing, so the oldest insertion goes first whatever was used since. */
export function createPreviewCache(load: (appId: number) => Promise<GamePreviewData>, now: () => number): PreviewCache {
  const entries = new Map<string, CacheEntry>();
  return {
    get(language, appId) {
      const key = `${language}${appId}`;
      const found = entries.get(key);
      if (found && found.expires > now()) return found.data;
      entries.delete(key);
      const entry: CacheEntry = {
        expires: now() + PREVIEW_LIFETIME_MS,
        data: load(appId).catch((): GamePreviewData => ({ text: "", images: [] })),
      };
      entries.set(key, entry);
      if (entries.size > PREVIEW_CACHE_SIZE) entries.delete(entries.keys().next().value as string);
      void entry.data.then((preview) => {
        if (preview.images.length === 0) entry.expires = now() + EMPTY_PREVIEW_LIFETIME_MS;
      });
      return entry.data;
    },
    keys: () => [...entries.keys()],
  };
}

export const previewCache = createPreviewCache(loadGamePreview, () => Date.now());

export function cachedGamePreview(appId: number): Promise<GamePreviewData> {
  return previewCache.get(currentLanguage(), appId);
}
