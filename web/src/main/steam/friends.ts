// The user's Steam friends, read from the friends page the native side fetches, and the Steam chat with one.
import { callCommand } from "../../shared/bridge";
import { cutUnits } from "./steamText";

export interface SteamFriend {
  /** SteamID: exactly 17 digits. */
  id: string;
  /** At most 96 UTF-16 code units, never empty. */
  name: string;
}

export type FriendsResult = SteamFriend[] | "hidden" | "error";

const NAME_LIMIT = 96;
const STEAM_ID = /\bdata-steamid="(\d{17})"/;
const NAME = /class="friend_block_content">\s*([^<]+)/;
const REFERENCE = /&(?:(amp|quot|apos|gt|lt|nbsp)|#(x[0-9a-f]+|[0-9]+));/gi;
const NAMED: Readonly<Record<string, string>> = { amp: "&", quot: '"', apos: "'", gt: ">", lt: "<", nbsp: " " };

function referencedCharacter(numeric: string): string {
  // A capital X is no hexadecimal reference: it is not decimal either, so it goes.
  const value = numeric.startsWith("x") ? parseInt(numeric.slice(1), 16) : /^\d+$/.test(numeric) ? Number(numeric) : 0;
  const surrogate = value >= 0xd800 && value <= 0xdfff;
  return value >= 1 && value <= 0x10ffff && !surrogate ? String.fromCodePoint(value) : "";
}

/** The display name of one friend block's raw name text. */
export function cleanFriendName(raw: string): string {
  const decoded = raw.replace(REFERENCE, (_match, name: string | undefined, numeric: string | undefined) => {
    if (name !== undefined) return NAMED[name] ?? "";
    return referencedCharacter(numeric ?? "");
  });
  return cutUnits(decoded.trim(), NAME_LIMIT);
}

/** The friends on a friends page, in page order, one record per SteamID; or why there are none to read. */
export function parseFriendsPage(html: string): FriendsResult {
  if (!html.includes("friends_list")) {
    return html.includes("profile_private_info") || html.includes("profile_header") ? "hidden" : "error";
  }
  const friends = new Map<string, string>();
  for (const block of html.split("friend_block_v2").slice(1)) {
    const id = STEAM_ID.exec(block)?.[1];
    const raw = id === undefined ? undefined : NAME.exec(block)?.[1];
    if (id === undefined || raw === undefined) continue;
    friends.set(id, cleanFriendName(raw) || id);
  }
  if (friends.size === 0 && html.includes("data-steamid=")) return "error";
  return [...friends].map(([id, name]) => ({ id, name }));
}

/** Rejects when the page cannot be had; callers show that like "error". */
export async function loadSteamFriends(path: string): Promise<FriendsResult> {
  const page = await callCommand<unknown>({
    command: "steam_friends",
    args: { path },
    desktop: { method: "friends", args: [path] },
  });
  if (typeof page !== "string") throw new Error("The friends page is not text");
  return parseFriendsPage(page);
}

/** Resolves once the chat link was handed to the system; rejects with the command's error text. */
export async function openSteamChat(id: string): Promise<void> {
  await callCommand<unknown>({ command: "steam_chat", args: { id }, desktop: { method: "steamChat", args: [id] } });
}
