import { allGames, gameName } from "../catalogue/games";

export const TITLE_LIMIT = 36;
export const DESCRIPTION_LIMIT = 80;
export const GAME_LIMIT = 2;
export const SEAT_CHOICES = [2, 3, 4, 5, 6, 7, 8] as const;

/** Lower case, letters and digits of any script only: apostrophes, dashes and spaces never decide a match. */
export function normaliseSearch(text: string): string {
  return text.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
}

export function gameMatches(appId: number, search: string): boolean {
  const needle = normaliseSearch(search);
  if (needle === "") return true;
  return (
    normaliseSearch(gameName(appId)).includes(needle) || String(appId).includes(needle) || (appId === 730 && "cs2".includes(needle))
  );
}

export function searchGames(search: string): number[] {
  return allGames.filter((appId) => gameMatches(appId, search));
}

/** A chosen game is removed; another is appended while fewer than two are chosen. */
export function toggleGame(chosen: readonly number[], appId: number): number[] {
  if (chosen.includes(appId)) return chosen.filter((game) => game !== appId);
  return chosen.length < GAME_LIMIT ? [...chosen, appId] : [...chosen];
}

/** Enter in the search field picks a lone match that is not chosen yet, and never removes one. */
export function enterPick(chosen: readonly number[], search: string): number[] {
  const matches = searchGames(search);
  if (matches.length !== 1 || chosen.includes(matches[0])) return [...chosen];
  return toggleGame(chosen, matches[0]);
}

export function startCapacity(minimum: number, initial?: number): number {
  return Math.max(minimum, initial ?? 4);
}

export function seatDisabled(seats: number, minimum: number): boolean {
  return seats < minimum;
}

export function submitDisabled(capacity: number, minimum: number): boolean {
  return capacity < minimum || minimum > 8;
}

/** The recruit form of the demo: a free seat must remain while recruiting is closed. */
export function recruitMinimum(players: number, open: boolean): number {
  return players + (open ? 0 : 1);
}
