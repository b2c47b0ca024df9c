// Small text rules shared by the parsers of Steam's pages.

/** The first `limit` UTF-16 code units, one fewer when the cut would split a surrogate pair. */
export function cutUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

const LARGEST_APP_ID = 4_294_967_295;

/** An app id written in decimal digits, or undefined when it is 0 or beyond what the commands accept. */
export function appIdOf(digits: string): number | undefined {
  const value = Number(digits);
  return Number.isSafeInteger(value) && value >= 1 && value <= LARGEST_APP_ID ? value : undefined;
}

/** A host name as a literal inside a regular expression. */
export function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
