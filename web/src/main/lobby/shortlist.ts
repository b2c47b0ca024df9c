import type { Votes } from "./rooms";

const SHORTLIST_SIZE = 6;

function ballotGames(votes: Votes): Set<number> {
  return new Set(Object.values(votes));
}

export function firstShortlist(shared: readonly number[]): number[] {
  return shared.slice(0, SHORTLIST_SIZE);
}

/** A fresh short list: games with a ballot stay; every other place takes the next unseen, then seen, shared game. */
export function refreshShortlist(
  shared: readonly number[],
  shown: readonly number[],
  votes: Votes,
  seen: readonly number[],
): number[] {
  const voted = ballotGames(votes);
  const rest = shared.filter((game) => !shown.includes(game));
  const candidates = [...rest.filter((game) => !seen.includes(game)), ...rest.filter((game) => seen.includes(game))];
  let next = 0;
  return shown.map((game) => (voted.has(game) || next >= candidates.length ? game : candidates[next++]));
}

/** Puts a game that is not shown in place of the first shown game without a ballot, or after the others. */
export function showGame(shown: readonly number[], votes: Votes, game: number): number[] {
  if (shown.includes(game)) return [...shown];
  const voted = ballotGames(votes);
  const free = shown.findIndex((candidate) => !voted.has(candidate));
  if (free < 0) return [...shown, game];
  return shown.map((candidate, index) => (index === free ? game : candidate));
}

/** Seen games followed by the new ones, without repeats. */
export function mergeSeen(seen: readonly number[], added: readonly number[]): number[] {
  return [...new Set([...seen, ...added])];
}

export function ballotCount(votes: Votes, game: number): number {
  return Object.values(votes).filter((vote) => vote === game).length;
}

export function sameList(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((game, index) => game === b[index]);
}

export type MoreOutcome =
  | { changed: false; notice: "Все общие игры уже в списке" | "Все варианты закреплены голосами" }
  | { changed: true; shown: number[]; seen: number[]; notice: "Подборка обновлена. Голоса сохранены" };

/** "Ещё игры": refresh the short list, or say why nothing can change. */
export function moreGames(shared: readonly number[], shown: readonly number[], votes: Votes, seen: readonly number[]): MoreOutcome {
  const next = refreshShortlist(shared, shown, votes, seen);
  if (sameList(next, shown)) {
    return {
      changed: false,
      notice: shared.length <= shown.length ? "Все общие игры уже в списке" : "Все варианты закреплены голосами",
    };
  }
  return { changed: true, shown: next, seen: mergeSeen(seen, next), notice: "Подборка обновлена. Голоса сохранены" };
}
