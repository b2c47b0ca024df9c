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
