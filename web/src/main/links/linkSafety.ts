import { translate } from "../i18n";
import { hostPaths, platformHosts } from "./linkPlatforms";

export const BLOCKED_TEXT = "Ссылка заблокирована";

const signalPattern =
  /[/\\]{2}|(?:https?|hxxps?|ftp|file|javascript|data|mailto|intent|blob|ms-[a-z-]+):|(?:steam|tg|discord):[^\s]|www\.|(?:[0-9]{1,3}\.){3}[0-9]{1,3}|\[[0-9a-f:]*:[0-9a-f:]*\]|localhost[:/]|(?:%2e|\[\.\]|\(\.\)|\[dot\])/;

// Dots disguised in curly brackets, and the word dot in round or curly ones.
const bracketedDots = /\{\.\}|\(dot\)|\{dot\}/;

// Closing marks that end a sentence or a bracket around a word.
const closers = new Set(")\"'»”>],.!?;:");

/** The text without its closing marks at the end; walked back from there, as a pattern anchored at the end
 * would take time quadratic in a long run of them. */
function withoutClosers(text: string): string {
  let end = text.length;
  while (end > 0 && closers.has(text[end - 1])) end--;
  return text.slice(0, end);
}

// A host written as numbers, the way a browser reads one: up to four parts split by dots (one trailing dot
// allowed), each decimal, octal (a leading zero) or hex (0x), and not glued to a letter or a digit.
const numberHost = /(?<![\p{L}\p{N}_.])(?:0x[0-9a-f]*|[0-9]+)(?:\.(?:0x[0-9a-f]*|[0-9]+))*\.?(?![\p{L}\p{N}_.])/gu;
// What may follow the host of an address once a sentence's closing marks are off: a port, then a path, a query
// or a fragment (a browser takes a backslash for a slash). A closing "?" or "." is punctuation, not a query.
const addressTail = /^(?::([0-9]*))?(?:[/\\?#]|$)/;
const FIRST_BLOCK = 2 ** 24;
// What every number address below shows, cheap to look for and each in time linear in the word: four dotted
// parts from the start of a run; or a port, path, query or fragment right after a host's last character
// together with one of the spellings below (a hex part, eight digits, a last part of three, a leading
// zero) or a port followed by a path.
const fourPartsHint = /(?<![0-9a-fx])[0-9][0-9a-fx]*\.[0-9a-fx]+\.[0-9a-fx]+\.[0-9]/;
const tailHint = /[0-9a-fx.][:/\\?#]/;
const spellingHint = /0x|[0-9]{8}|\.[0-9]{3}|(?<![0-9])0[0-7]|:[0-9]+[/\\?#]/;

function partValue(part: string): number {
  if (part.startsWith("0x")) return part.length === 2 ? 0 : parseInt(part.slice(2), 16);
  if (part.length > 1 && part.startsWith("0")) return /^[0-7]+$/.test(part) ? parseInt(part, 8) : NaN;
  return Number(part);
}

/** The parts' values when the browser would take them for an IPv4 address, else undefined. */
function ipv4Values(parts: string[]): number[] | undefined {
  if (parts.length > 4) return undefined;
  const values = parts.map(partValue);
  const last = values[values.length - 1];
  const inRange = values.slice(0, -1).every((value) => value <= 255) && last < 256 ** (5 - values.length);
  return values.every(Number.isFinite) && inRange ? values : undefined;
}

// Spellings no number, price, version or score has: a hex part; one number of 2^24 or more (below it, all
// of 0.x.x.x: "21:00", "07:30", "24/7"); a first part whose leading zero makes it octal ("0177", not the
// "07" of a clock); a short form whose last part is over 255 (the only reason to write "16.909060").
// Leading zeros after a dot are how decimals are written ("9.05").
function spelledAsAddress(parts: string[], values: number[]): boolean {
  if (parts.some((part) => part.startsWith("0x"))) return true;
  if (values.length === 1) return values[0] >= FIRST_BLOCK;
  return values[0] !== Number(parts[0]) || values[values.length - 1] > 255;
}

/** Whether a port, and anything of a path, follows a number host; undefined when no address goes on so. */
function tailOf(tail: string): { port: boolean; path: boolean } | undefined {
  const match = addressTail.exec(tail);
  if (!match || Number(match[1] ?? 0) > 65535) return undefined;
  const portLength = match[1] === undefined ? 0 : match[1].length + 1;
  return { port: portLength > 1, path: tail.length > portLength };
}

// Four parts are an address on their own, as the dotted pattern above has it. An address spelling counts with
// anything of an address after it; a short dotted decimal ("4.99", "1.20.1", "2.5") reads as a price, version
// or score and counts only with both a port and a path, which none of those has ("127.1:8080/admin").
function isNumberAddress(word: string): boolean {
  if (!fourPartsHint.test(word) && !(tailHint.test(word) && spellingHint.test(word))) return false;
  const end = withoutClosers(word).length;
  numberHost.lastIndex = 0;
  for (let match = numberHost.exec(word); match !== null; match = numberHost.exec(word)) {
    const parts = match[0].replace(/\.$/, "").split(".");
    const values = ipv4Values(parts);
    if (!values) continue;
    if (values.length === 4) return true;
    const hostEnd = match.index + match[0].length;
    const tail = tailOf(word.slice(hostEnd, Math.max(hostEnd, end)));
    if (!tail) continue;
    if (spelledAsAddress(parts, values) ? tail.port || tail.path : values.length > 1 && tail.port && tail.path) return true;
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

// Most words are ASCII, Latin or Cyrillic letters, among which no character hides and no other dot stands.
const nothingHidden = /^[\0-\xac\xae-\u02ff\u0370-\u0482\u048a-\u052f]*$/;

export function detectionForm(word: string): string {
  const folded = word.normalize("NFKC").toLowerCase();
  return nothingHidden.test(folded) ? folded : folded.replace(hiddenCharacters, "").replace(otherDots, ".");
}

// Most words hold neither a digit nor a bracket; they need no look for a number host or a curly dot.
const digitOrBracket = /[0-9{(]/;

function looksLikeLink(word: string): boolean {
  const normal = detectionForm(word);
  if (signalPattern.test(normal) || domainPattern.test(normal)) return true;
  return digitOrBracket.test(normal) && (bracketedDots.test(normal) || isNumberAddress(normal));
}

const leadingOpeners = /^[("'«“<[]+/;
const printableAscii = /^[\x21-\x7e]+$/;

/** True when the word is a link, or looks like one, that may not be sent. */
export function isBlockedWord(word: string): boolean {
  if (!looksLikeLink(word)) return false;
  const bare = withoutClosers(word.replace(leadingOpeners, ""));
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
