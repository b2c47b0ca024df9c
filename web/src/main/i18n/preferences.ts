import { useEffect, useRef, useState } from "preact/hooks";

export const STORAGE_PREFIX = "morvast.";
export const PREFERENCES_EVENT = "morvast:preferences";

/** The stored choices the pages know; records (welcome, profile, demo messaging) have their own readers. */
export type PreferenceName =
  | "language"
  | "theme"
  | "size"
  | "view"
  | "overlay"
  | "playback"
  | "output"
  | "input"
  | "level";

export const PREFERENCE_DEFAULTS: Readonly<Record<PreferenceName, string>> = {
  language: "ru",
  theme: "dark",
  size: "19",
  view: "cards",
  overlay: "on",
  playback: "on",
  output: "",
  input: "",
  level: "38",
};

function storage(): Storage {
  return window.localStorage;
}

/** The text stored under "morvast." + name, or null. A storage that cannot be read counts as holding nothing. */
export function readStored(name: string): string | null {
  try {
    return storage().getItem(STORAGE_PREFIX + name);
  } catch {
    return null;
  }
}

export function readPreference(name: string, fallback = ""): string {
  return readStored(name) ?? fallback;
}

/**
 * Stores the text and announces the change to the whole page. A refused write throws to the caller before
 * anything is announced; the value stored before stays as it was.
 */
export function writePreference(name: string, value: string): void {
  storage().setItem(STORAGE_PREFIX + name, value);
  window.dispatchEvent(new Event(PREFERENCES_EVENT));
}

/** Calls the listener after every write on this page and every storage change made by another page. */
export function subscribePreferences(listener: () => void): () => void {
  window.addEventListener(PREFERENCES_EVENT, listener);
  window.addEventListener("storage", listener);
  return () => {
    window.removeEventListener(PREFERENCES_EVENT, listener);
    window.removeEventListener("storage", listener);
  };
}

/**
 * Binds a view to one stored choice. The value is read on every render; after any change event the view
 * renders again only when the text under its own key differs from what it showed.
 */
export function preference(name: string, fallback = ""): [string, (value: string) => void] {
  const value = readPreference(name, fallback);
  const shown = useRef(value);
  shown.current = value;
  const [, setRevision] = useState(0);
  useEffect(() => {
    const readAgain = () => {
      if (readPreference(name, fallback) !== shown.current) setRevision((revision) => revision + 1);
    };
    const unsubscribe = subscribePreferences(readAgain);
    // A change between the render and this subscription would otherwise go unseen.
    readAgain();
    return unsubscribe;
  }, [name, fallback]);
  return [value, (next: string) => writePreference(name, next)];
}

export type Language = "ru" | "en";
export type RoomView = "cards" | "table";

const SIZE_LIMITS = ["16", "19", "22", "31"] as const;
const DEFAULT_LEVEL = 38;

export function languageOf(stored: string | null): Language {
  return stored === "en" ? "en" : "ru";
}

/** The value the document's data-theme takes: the stored text as it stands, "dark" when nothing is stored. */
export function themeOf(stored: string | null): string {
  return stored ?? PREFERENCE_DEFAULTS.theme;
}

/** The size limit in pixels: one of the four offered sizes, else 19. */
export function sizeLimitOf(stored: string | null): number {
  return SIZE_LIMITS.includes(stored as (typeof SIZE_LIMITS)[number]) ? Number(stored) : 19;
}

export function roomViewOf(stored: string | null): RoomView {
  return stored === "table" ? "table" : "cards";
}

/** For "overlay" and "playback": absent means the default "on"; any stored text but "on" means off. */
export function switchedOn(stored: string | null): boolean {
  return (stored ?? "on") === "on";
}

/** An output or input device id; empty means the system's default device. */
export function deviceOf(stored: string | null): string {
  return stored ?? "";
}

/** The voice-activity sensitivity: the stored number as it stands, 38 for anything that is not a number or is 0. */
export function levelOf(stored: string | null): number {
  if (stored === null) return DEFAULT_LEVEL;
  const level = Number(stored);
  return Number.isFinite(level) && level !== 0 ? level : DEFAULT_LEVEL;
}

export function uiLimitOf(stored: string | null): string {
  return `${sizeLimitOf(stored)}px`;
}

/** Binds the document's --ui-limit to the size choice; the frame calls it while it is shown. */
export function applyUiScale(): void {
  const [size] = preference("size", PREFERENCE_DEFAULTS.size);
  useEffect(() => {
    document.documentElement.style.setProperty("--ui-limit", uiLimitOf(size));
  }, [size]);
}
