// The games the user played recently, read from the public Steam profile page, and the rooms ranked by them.
import { callCommand, desktopBridge, hostBridge } from "../../shared/bridge";
import { communityAddress, steamCommunityHost, steamStoreHost } from "../platform/deploymentSettings";
import { appIdOf, escapeForPattern } from "./steamText";

export type RecentGamesState = "private" | "missing" | "hidden" | "error";
export type RecentGames = number[] | RecentGamesState;

const RECENT_LIMIT = 3;
const PART_WINDOW = 4096;
const MISSING = /The specified profile could not be found|has not yet set up their Steam Community profile/i;

function gameLinkPattern(communityHost: string, storeHost: string): RegExp {
  const hosts = `(?:${escapeForPattern(communityHost)}|${escapeForPattern(storeHost)})`;
  return new RegExp(
    `class="game_(?:info_cap|name)\\s*"[^>]*>\\s*<a\\s(?:[^>]*\\s)?href="https://${hosts}/app/(\\d{1,10})/?"`,
    "i",
  );
}

const GAME_LINK = gameLinkPattern(steamCommunityHost, steamStoreHost);

/** The first three recent games of a profile page, or the state that stands in for them. */
export function parseProfilePage(html: string): RecentGames {
  if (html.includes('class="profile_private_info"')) return "private";
  if (MISSING.test(html)) return "missing";
  if (!html.includes("profile_header")) return "error";
  const block = html.indexOf('class="recent_games"');
  if (block < 0) return html.includes("/games/?tab=all") ? [] : "hidden";
  const parts = html.slice(block).split('class="recent_game"').slice(1, 1 + RECENT_LIMIT);
  const found: number[] = [];
  for (const part of parts) {
    const digits = GAME_LINK.exec(part.slice(0, PART_WINDOW))?.[1];
    const appId = digits === undefined ? undefined : appIdOf(digits);
    if (appId !== undefined) found.push(appId);
  }
  if (parts.length > 0 && found.length === 0) return "error";
  return [...new Set(found)];
}

/** Never rejects: every failure to get or read the page is "error". */
export async function loadRecentGames(path: string): Promise<RecentGames> {
  if (!desktopBridge() && !hostBridge()) return "error";
  try {
    const page = await callCommand<unknown>({
      command: "steam_activity",
      args: { path },
      desktop: { method: "activity", args: [path] },
    });
    return typeof page === "string" ? parseProfilePage(page) : "error";
  } catch {
    return "error";
  }
}

export interface InterestRoom {
  key: string;
  tags: readonly number[];
}

export interface InterestMatch<R extends InterestRoom> {
  room: R;
  recent: number[];
  liked: number[];
}

/** Rooms with a recent or favourite game, most recent games first, then most favourites; ties keep room order. */
export function rankRoomsByInterest<R extends InterestRoom>(
  rooms: readonly R[],
  recent: readonly number[],
  likes: readonly number[],
): InterestMatch<R>[] {
  const recentSet = new Set(recent.slice(0, RECENT_LIMIT));
  const likedSet = new Set(likes);
  return rooms
    .map((room) => {
      const games = [...new Set(room.tags)];
      return { room, recent: games.filter((g) => recentSet.has(g)), liked: games.filter((g) => likedSet.has(g)) };
    })
    .filter((match) => match.recent.length > 0 || match.liked.length > 0)
    .sort((a, b) => b.recent.length - a.recent.length || b.liked.length - a.liked.length);
}

export const STEAM_PRIVACY_PATH = "/my/edit/settings/";

export async function openSteamPrivacy(): Promise<void> {
  await callCommand<unknown>({
    command: "steam_privacy",
    desktop: { method: "steamPrivacy" },
    browser: () => {
      window.open(communityAddress(STEAM_PRIVACY_PATH), "_blank", "noopener,noreferrer");
    },
  });
}
