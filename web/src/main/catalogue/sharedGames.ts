import { libraryOrder } from "./games";
import { NO_DATA, type Library } from "./personas";

export interface LibraryHolder {
  library: Library;
}

export interface SharedGames<P> {
  hidden: boolean;
  shared: number[];
  partial: { game: number; missing: P }[];
}

/** Games every player owns, and games all but one own; both in library order. */
export function sharedGames<P extends LibraryHolder>(players: readonly P[]): SharedGames<P> {
  const hidden = players.some((player) => player.library === NO_DATA);
  const result: SharedGames<P> = { hidden, shared: [], partial: [] };
  if (hidden || players.length === 0) return result;
  for (const game of libraryOrder) {
    const lacking = players.filter((player) => !(player.library as readonly number[]).includes(game));
    if (lacking.length === 0) result.shared.push(game);
    else if (lacking.length === 1 && players.length > 1) result.partial.push({ game, missing: lacking[0] });
  }
  return result;
}
