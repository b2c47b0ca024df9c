// A room's chat and game vote. Messages live with the room and go when it empties.
import { randomInt } from "node:crypto";
import { refuse } from "../refusal.mjs";

export const SAY_LIMIT = 250;
export const MESSAGES_KEPT = 100;
export const CATALOGUE = [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660];

const isAppId = (value) => Number.isInteger(value) && value >= 0 && value <= 0xffff_ffff;

export function say(room, player, text) {
  if (typeof text !== "string" || text.trim() === "" || [...text].length > SAY_LIMIT) refuse("invalid");
  room.nextMessage = (room.nextMessage ?? 0) + 1;
  room.messages.push({ id: `${room.key}-${room.nextMessage}`, name: player.name, text: text.trim() });
  if (room.messages.length > MESSAGES_KEPT) room.messages.splice(0, room.messages.length - MESSAGES_KEPT);
}

export function vote(room, uid, game) {
  if (!isAppId(game)) refuse("invalid");
  room.votes[uid] = game;
}

/** The service's own pick among the room's games, the ballots and the catalogue. */
export function randomGame(room) {
  const choices = [...new Set([...room.tags, ...Object.values(room.votes), ...CATALOGUE])];
  room.randomGame = choices[randomInt(choices.length)];
}

/** A room that empties loses its talk. */
export function forgetTalk(room) {
  room.messages = [];
  room.votes = {};
  delete room.randomGame;
}
