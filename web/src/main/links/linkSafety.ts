import { translate } from "../i18n";
import { hostPaths, platformHosts } from "./linkPlatforms";

export const BLOCKED_TEXT = "Ссылка заблокирована";

const signalPattern =
  /[/\\]{2}|(?:https?|hxxps?|ftp|file|javascript|data|mailto|intent|blob|ms-[a-z-]+):|(?:steam|tg|discord):[^\s]|www\.|(?:[0-9]{1,3}\.){3}[0-9]{1,3}|\[[0-9a-f:]*:[0-9a-f:]*\]|localhost[:/]|(?:%2e|\[\.\]|\(\.\)|\[dot\])/;

// Dots disguised in curly brackets, and the word dot in round or curly ones.
const bracketedDots = /\{\.\}|\(dot\)|\{dot\}/;

// A host written as numbers, the way a browser reads one: up to four parts split by dots (one trailing dot
// allowed), each decimal, octal (a leading zero) or hex (0x), and not glued to a letter or a digit.
const numberHost = /(?<![\p{L}\p{N}_.])(?:0x[0-9a-f]*|[0-9]+)(?:\.(?:0x[0-9a-f]*|[0-9]+))*\.?(?![\p{L}\p{N}_.])/gu;
const portAfter = /^:([0-9]{2,})(?![\p{L}\p{N}_])/u;
const numberPathAfter = /^\/[0-9]+(?![\p{L}\p{N}_/])/u;
const FIRST_BLOCK = 2 ** 24;
// What every number address below shows, cheap to look for: four dotted parts, or a path or a two-digit port
// right after a dotted part, a hex part or a number of eight digits or more (2^24 has eight).
const numberHostHint = /(?:[0-9]{8}|\.[0-9a-fx]*|0x[0-9a-f]*)(?:\/|:[0-9]{2})|[0-9][0-9a-fx]*\.[0-9a-fx]+\.[0-9a-fx]+\.[0-9]/;

function partValue(part: string): number {
  if (part.startsWith("0x")) return part.length === 2 ? 0 : parseInt(part.slice(2), 16);
  if (part.length > 1 && part.startsWith("0")) return /^[0-7]+$/.test(part) ? parseInt(part, 8) : NaN;
  return Number(part);
}

/** The parts' values when the browser would take them for an IPv4 address, else undefined. */
function ipv4Parts(host: string): number[] | undefined {
  const parts = host.replace(/\.$/, "").split(".");
  if (parts.length > 4) return undefined;
  const values = parts.map(partValue);
  const last = values[values.length - 1];
  const inRange = values.slice(0, -1).every((value) => value <= 255) && last < 256 ** (5 - values.length);
  return values.every(Number.isFinite) && inRange ? values : undefined;
}

// Four parts are an address on their own, as the dotted pattern above has it. Fewer parts only with a path
// or a port of two digits or more, so that "2.5:1" and "v1.2:3" stay text. Everyday numbers stay text
// too: a lone number below 2^24 (all of 0.x.x.x, no host: "21:00", "24/7", "5/day") and a decimal
// number before a number path (a score, "4.5/5").
function isNumberAddress(word: string): boolean {
  if (!numberHostHint.test(word)) return false;
  numberHost.lastIndex = 0;
  for (let match = numberHost.exec(word); match !== null; match = numberHost.exec(word)) {
    const values = ipv4Parts(match[0]);
    if (!values) continue;
    if (values.length === 4) return true;
    const rest = word.slice(match.index + match[0].length);
    const port = portAfter.exec(rest);
    const hasPort = port !== null && Number(port[1]) <= 65535;
    if (!hasPort && !rest.startsWith("/")) continue;
    const plainDigits = !match[0].includes("x");
    if (plainDigits && values.length === 1 && values[0] < FIRST_BLOCK) continue;
    if (plainDigits && values.length > 1 && !hasPort && numberPathAfter.test(rest)) continue;
    return true;
  }
  return false;
}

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

// Most words hold neither a digit nor a bracket; they need no look for a number host or a curly dot.
const digitOrBracket = /[0-9{(]/;

function looksLikeLink(word: string): boolean {
  const normal = detectionForm(word);
  if (signalPattern.test(normal) || domainPattern.test(normal)) return true;
  return digitOrBracket.test(normal) && (bracketedDots.test(normal) || isNumberAddress(normal));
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
