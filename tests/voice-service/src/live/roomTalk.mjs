// A room's game vote and the service's random game.
import { randomInt } from "node:crypto";
import { refuse } from "../refusal.mjs";

export const CATALOGUE = [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660];

const isAppId = (value) => Number.isInteger(value) && value >= 0 && value <= 0xffff_ffff;

export function vote(room, uid, game) {
  if (!isAppId(game)) refuse("invalid");
  room.votes[uid] = game;
}

/** The service's own pick among the room's games, the ballots and the catalogue. */
export function randomGame(room) {
  const choices = [...new Set([...room.tags, ...Object.values(room.votes), ...CATALOGUE])];
  room.randomGame = choices[randomInt(choices.length)];
}
