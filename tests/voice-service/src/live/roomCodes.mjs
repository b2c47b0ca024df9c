// Room codes: 12 symbols of an alphabet without I, O, 0 and 1. A code admits one entry within 10 minutes,
// and only while the member who issued it is still in the room.
import { randomInt } from "node:crypto";
import { refuse } from "../refusal.mjs";

export const ROOM_CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
export const ROOM_CODE_LIFETIME_MS = 10 * 60 * 1000;

export function newRoomCode() {
  let code = "";
  for (let i = 0; i < 12; i += 1) code += ROOM_CODE_ALPHABET[randomInt(ROOM_CODE_ALPHABET.length)];
  return code;
}

export function createRoomCodes({ nowMs = () => Date.now() } = {}) {
  const codes = new Map();
  return {
    codes,
    issue(roomKey, inviterId) {
      let code = newRoomCode();
      while (codes.has(code)) code = newRoomCode();
      codes.set(code, { roomKey, inviterId, issued: nowMs(), used: false });
      return code;
    },
    /**
     * The room a code admits to, using the code up; `stillIn(roomKey, inviterId)` tells whether the
     * inviter is still in that room. Any other case is refused with `roomCode`.
     */
    redeem(code, stillIn) {
      const entry = typeof code === "string" ? codes.get(code.toUpperCase()) : undefined;
      if (!entry || entry.used || nowMs() - entry.issued >= ROOM_CODE_LIFETIME_MS || !stillIn(entry.roomKey, entry.inviterId)) refuse("roomCode");
      entry.used = true;
      return entry.roomKey;
    },
    /** Control: the code stops admitting at once. */
    expire(code) {
      const entry = codes.get(code);
      if (entry) entry.issued = -Infinity;
      return entry !== undefined;
    },
  };
}
