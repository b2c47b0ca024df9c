import { h, type VNode } from "preact";

// The portraits shipped with the pages. Only these ids name a picture: an avatar id that arrives from elsewhere
// (a live roster, a stored record) must never become an arbitrary address.
export const PORTRAIT_IDS = ["anya", "max", "ilya", "lera", "katya", "sasha"] as const;
export type PortraitId = (typeof PORTRAIT_IDS)[number];

const VECTOR_PORTRAITS: ReadonlySet<string> = new Set(["katya", "sasha"]);

export function isPortraitId(id: unknown): id is PortraitId {
  return typeof id === "string" && (PORTRAIT_IDS as readonly string[]).includes(id);
}

export function avatarUrl(id: PortraitId): string;
export function avatarUrl(id: string): string | undefined;
export function avatarUrl(id: string): string | undefined {
  if (!isPortraitId(id)) return undefined;
  return VECTOR_PORTRAITS.has(id) ? `/${id}.svg` : `/${id}.webp`;
}

/** First code point of the name, so a character outside the basic plane (an emoji) stays whole. */
export function initialLetter(name: string): string {
  const first = name.codePointAt(0);
  return first === undefined ? "" : String.fromCodePoint(first).toUpperCase();
}

/** Hue of the gradient's first stop: 24..363, wrapping around the colour circle above 360. */
export function initialHue(name: string): number {
  return 24 + (((name.codePointAt(0) ?? 0) * 41) % 340);
}

export function initialBackground(name: string): string {
  const hue = initialHue(name);
  return `linear-gradient(145deg, hsl(${hue}, 47%, 63%), hsl(${hue + 47}, 35%, 32%))`;
}

export function initialAvatar(name: string): VNode {
  return h("b", { class: "initial", "aria-hidden": "true", style: { background: initialBackground(name) } }, initialLetter(name));
}
