// The fixed catalogue of Steam games the pages know, by app id. Game names are proper names: never translated.

export const gamesCatalogue: ReadonlyMap<number, string> = new Map([
  [3241660, "R.E.P.O."],
  [1966720, "Lethal Company"],
  [739630, "Phasmophobia"],
  [2881650, "Content Warning"],
  [1509960, "PICO PARK"],
  [105600, "Terraria"],
  [648800, "Raft"],
  [892970, "Valheim"],
  [570, "Dota 2"],
  [730, "Counter-Strike 2"],
  [413150, "Stardew Valley"],
  [322330, "Don\u2019t Starve Together"],
  [548430, "Deep Rock Galactic"],
  [252490, "Rust"],
]);

/** Largest party each game suits; a game without an entry has no limit. */
export const partySizes: ReadonlyMap<number, number> = new Map([
  [3241660, 6],
  [1966720, 4],
  [739630, 4],
  [2881650, 4],
  [1509960, 8],
  [648800, 8],
  [892970, 10],
  [570, 5],
  [730, 5],
  [413150, 8],
  [322330, 6],
  [548430, 4],
]);

/** Every catalogue game in ascending app-id order: how the pages list all games. */
export const allGames: readonly number[] = [...gamesCatalogue.keys()].sort((a, b) => a - b);

/** The order in which shared and partial games are listed. */
export const libraryOrder: readonly number[] = [
  3241660, 1966720, 739630, 2881650, 1509960, 105600, 648800, 892970, 413150, 322330, 570, 730, 548430, 252490,
];

/** The demo's stand-in for the user's recently played Steam games. */
export const demoRecentGames: readonly number[] = [3241660, 1966720, 570, 730, 413150, 105600];

export function isCatalogueGame(appId: unknown): appId is number {
  return typeof appId === "number" && gamesCatalogue.has(appId);
}

export function gameName(appId: number): string {
  return gamesCatalogue.get(appId) ?? String(appId);
}

export function gamePicture(appId: number): string {
  return `/${appId}.webp`;
}
