import { translate } from "../i18n";
import { hostPaths, platformHosts } from "./linkPlatforms";

export const BLOCKED_TEXT = "Ссылка заблокирована";

const signalPattern =
  /[/\\]{2}|(?:https?|hxxps?|ftp|file|javascript|data|mailto|intent|blob|ms-[a-z-]+):|(?:steam|tg|discord):[^\s]|www\.|(?:[0-9]{1,3}\.){3}[0-9]{1,3}|\[[0-9a-f:]*:[0-9a-f:]*\]|localhost[:/]|(?:%2e|\[\.\]|\(\.\)|\[dot\])/;

// IPv4 addresses in the other spellings browsers accept, and dots disguised in any bracket pair. Dates,
// decimals, clock times, a bare hex number and a SteamID stay text.
const otherAddressPattern = new RegExp(
  [
    "0x[0-9a-f]+\\.[0-9]|[0-9]\\.0x[0-9a-f]",
    "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+",
    "(?:[0-9]+(?:\\.[0-9]+)+|0x[0-9a-f]+):[0-9]",
    "(?<![0-9a-z])(?:[0-9]{8,10}|0x[0-9a-f]+)(?:/|:[0-9])",
    "\\{\\.\\}|\\((?:dot)\\)|\\{dot\\}",
  ].join("|"),
);

const domainPattern = /[\p{L}\p{N}_-]\.(?:\p{L}{2}|xn--)/u;

const rejectPattern =
  /\/(?:redirect|external|away|linkfilter|out|login|oauth|authorize|download|share|proxy|socks|iv|joinchat|addstickers|addtheme|setlanguage|confirmphone|resolve|intent|l\.php|away\.php)(?:[/.?]|$)|\.(?:apk|bat|cmd|com|dll|dmg|exe|iso|js|lnk|msi|ps1|rar|scr|sh|vbs|zip|7z)(?:\/|$)/;

// Invisible characters (format characters, default-ignorables, variation selectors) and combining marks
// could hide a dot or a scheme from the patterns.
const hiddenCharacters = /[\p{Cf}\p{Default_Ignorable_Code_Point}\p{M}\u034f\ufe00-\ufe0f]/gu;
const otherDots = /[\u3002\uff61\u2024]/g;

export function detectionForm(word: string): string {
  return word.normalize("NFKC").toLowerCase().replace(hiddenCharacters, "").replace(otherDots, ".");
}

function looksLikeLink(word: string): boolean {
  const normal = detectionForm(word);
  return signalPattern.test(normal) || otherAddressPattern.test(normal) || domainPattern.test(normal);
}

const leadingOpeners = /^[("'«“<[]+/;
const trailingClosers = /[)"'»”>\],.!?;:]+$/;
const printableAscii = /^[\x21-\x7e]+$/;

/** True when the word is a link, or looks like one, that may not be sent. */
export function isBlockedWord(word: string): boolean {
  if (!looksLikeLink(word)) return false;
  const bare = word.replace(leadingOpeners, "").replace(trailingClosers, "");
  if (!printableAscii.test(bare)) return true;
  const address = bare.toLowerCase().replace(/^https:\/\//, "");
  const slash = address.indexOf("/");
  const host = slash < 0 ? address : address.slice(0, slash);
  const path = slash < 0 ? "/" : address.slice(slash);
  const pathTest = hostPaths.get(host);
  if (!pathTest) return true;
  if (path === "/") return false;
  if (rejectPattern.test(path)) return true;
  return !pathTest.test(path);
}

/** The text itself, or the blocked text when any of its words is a link that is not allowed. */
export function screenLinks(text: string): string {
  return text.split(/\s+/u).some((word) => word !== "" && isBlockedWord(word)) ? BLOCKED_TEXT : text;
}

/** What to display for text from people: the screened text, the blocked text in the interface language. */
export function showText(text: string): string {
  const screened = screenLinks(text);
  return screened === BLOCKED_TEXT ? translate(BLOCKED_TEXT) : screened;
}

export function foldText(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

export function domainQuery(text: string): string {
  const withoutScheme = text.trim().replace(/^https?:\/\//i, "");
  const slash = withoutScheme.indexOf("/");
  return foldText(slash < 0 ? withoutScheme : withoutScheme.slice(0, slash));
}

/** Platform names (in table order) whose name, translated name or hosts contain the query. */
export function matchingPlatforms(query: string): string[] {
  const folded = domainQuery(query);
  return [...platformHosts].filter(([name, hosts]) => foldText([name, translate(name), ...hosts].join(" ")).includes(folded)).map(([name]) => name);
}
