// Room codes: 12 symbols of an alphabet without I, O, 0 and 1, shown to people as three groups of four.

export const ROOM_CODE_LENGTH = 12;
/** Room for a pasted code with its hyphens and some spaces around it. */
export const ROOM_CODE_FIELD_LIMIT = 24;

const ROOM_CODE = /^[A-HJ-NP-Z2-9]{12}$/;

/** The code in groups of four joined by "-"; a text shorter than four characters stays as it is. */
export function formatRoomCode(code: string): string {
  if (code.length < 4) return code;
  return (code.match(/.{1,4}/g) ?? []).join("-");
}

/** Trimmed, upper-cased, without white space and hyphens. */
export function normalizeRoomCode(typed: string): string {
  return typed.trim().toUpperCase().replace(/[\s-]+/g, "");
}

export function isRoomCode(code: string): boolean {
  return ROOM_CODE.test(code);
}

/** The code to join with, or undefined when the typed text is not one. */
export function acceptedRoomCode(typed: string): string | undefined {
  const code = normalizeRoomCode(typed);
  return isRoomCode(code) ? code : undefined;
}
