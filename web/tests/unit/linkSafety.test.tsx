import { URL as NodeURL } from "node:url";
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { writePreference } from "../../src/main/preferences";
import { hostPaths, linkPlatforms, platformHosts } from "../../src/main/links/linkPlatforms";
import { BLOCKED_TEXT, isBlockedWord, matchingPlatforms, screenLinks, showText } from "../../src/main/links/linkSafety";
import { DomainSearch } from "../../src/main/links/safetyNotice";
import { steamCommunityHost, steamStoreHost } from "../../src/main/platform/deploymentSettings";

beforeEach(() => {
  localStorage.clear();
  writePreference("language", "ru");
});
afterEach(() => writePreference("language", "ru"));

const steamParams = "l=english&cc=us&snr=1_5_9__205&utm_source=a&utm_medium=b&utm_campaign=c&utm_term=d&utm_content=e";

describe("isBlockedWord", () => {
  it.each([
    ["a channel on the short host", "t.me/morvast"],
    ["with https", "https://t.me/morvast"],
    ["in any letter case", "HTTPS://T.ME/Morvast"],
    ["in brackets", "(t.me/morvast)"],
    ["after a quote, before a full stop", "«t.me/morvast»."],
    ["a post number", "t.me/morvast/42"],
    ["the bare host", "t.me"],
    ["the bare host with a slash", "t.me/"],
    ["a watch link with one v", "youtube.com/watch?v=dQw4w9WgXcQ"],
    ["a store app link", `${steamStoreHost}/app/648800/`],
    ["a store link with eight listed parameters", `${steamStoreHost}/app/648800/?${steamParams}`],
    ["a community profile by SteamID", `${steamCommunityHost}/profiles/76561197960287930`],
    ["the community host with www", `www.${steamCommunityHost}/id/lera`],
    ["a Bluesky profile", "bsky.app/profile/lera.bsky.social/post/3k2"],
    ["no link: a decimal", "3.14"],
    ["no link: an abbreviation", "e.g."],
    ["no link: the word dot", "dot"],
  ])("allows %s", (_, word) => {
    expect(isBlockedWord(word)).toBe(false);
  });

  it.each([
    ["http instead of https", "http://t.me/morvast"],
    ["a second watch parameter", "youtube.com/watch?v=dQw4w9WgXcQ&t=10"],
    ["an unlisted store parameter", `${steamStoreHost}/app/648800/?l=english&ref=x`],
    ["nine store parameters", `${steamStoreHost}/app/648800/?${steamParams}&cc=de`],
    ["the joinchat segment", "t.me/joinchat/AAAA"],
    ["an exe file on an allowed host", "t.me/morvast.exe"],
    ["a redirect segment", `${steamCommunityHost}/linkfilter/?url=x`],
    ["an away page", "vk.com/away.php?to=x"],
    ["two words joined by a dot", "hello.world"],
    ["two Cyrillic words joined by a dot", "привет.мир"],
    ["a Cyrillic look-alike letter", "t.mе/morvast"],
    ["full-width letters", "ｔ.ｍｅ/morvast"],
    ["the hxxp scheme", "hxxp:"],
    ["a bracketed dot", "example[.]com"],
    ["the bracketed word dot", "example[dot]com"],
    ["an escaped dot", "example%2ecom"],
    ["an unknown host", "example.com"],
    ["a javascript scheme", "javascript:alert(1)"],
    ["a slash pair alone", "//evil"],
    ["an inherited object name as host", "constructor/www."],
    ["a prototype name as host", "__proto__/x.ab"],
    // Invisible characters and marks no longer hide the dot from detection.
    ["a variation selector before the dot", "example\u{E0100}.com"],
    ["a combining mark after the dot", "example.\u0301com"],
    ["a zero-width space before the dot", "example\u200b.com"],
    ["a soft hyphen before the dot", "example\u00ad.com"],
    ["a Cyrillic combining mark after the dot", "пример.\u0483рф"],
    ["a dot in round brackets", "example(.)com"],
    ["a dot in curly brackets", "example{.}com"],
    ["the word dot in round brackets", "example(dot)com"],
    ["the word dot in curly brackets", "example{dot}com"],
  ])("blocks %s", (_, word) => {
    expect(isBlockedWord(word)).toBe(true);
  });
});

// Numbers a browser opens at an address only where they are written the way an address is; prices, versions,
// scores and clock times stay text. Each row says what the browser makes of its address (`opens`: the IPv4
// address, or null when it is no address at all), and Node's URL parser, which follows the same rules,
// checks that claim.
type NumberRow = { name: string; text: string; address?: string; blocked: boolean; opens: string | null };

const numberRows: NumberRow[] = [
  // Hex parts, with anything of an address after them.
  { name: "a hex part with a path", text: "0x7f.1/admin", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with a query", text: "0x7f.1?x", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with a fragment", text: "0x7f.1#x", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with a backslash path", text: "0x7f.1\\admin", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with a one-digit port", text: "0x7f.1:8", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with an empty port and a path", text: "0x7f.1:/admin", blocked: true, opens: "127.0.0.1" },
  { name: "a hex part with a port, before a full stop", text: "заходи на 0x7f.1:8.", address: "0x7f.1:8", blocked: true, opens: "127.0.0.1" },
  { name: "a hex number with a port", text: "0x7f000001:80", blocked: true, opens: "127.0.0.1" },
  { name: "all bits set in hex, with a port", text: "0xffffffff:8", blocked: true, opens: "255.255.255.255" },
  { name: "a hex last part in capitals, with a query", text: "192.0x00A80001?x", blocked: true, opens: "192.168.0.1" },
  // One number of 2^24 or more.
  { name: "a large number with a query", text: "2130706433?x", blocked: true, opens: "127.0.0.1" },
  { name: "a large number with a fragment", text: "2130706433#x", blocked: true, opens: "127.0.0.1" },
  { name: "a large number with a path", text: "2130706433/admin", blocked: true, opens: "127.0.0.1" },
  { name: "a large number with a number path", text: "2130706433/1", blocked: true, opens: "127.0.0.1" },
  { name: "a large number before a slash", text: "2130706433/", blocked: true, opens: "127.0.0.1" },
  { name: "a large number with a port", text: "2130706433:8080", blocked: true, opens: "127.0.0.1" },
  // Octal first parts and last parts over 255.
  { name: "an octal first part with a path", text: "0177.1/admin", blocked: true, opens: "127.0.0.1" },
  { name: "an octal first part with a one-digit port", text: "0300.168.1:8", blocked: true, opens: "192.168.0.1" },
  { name: "a last part over 255 with a path", text: "192.168.257/", blocked: true, opens: "192.168.1.1" },
  { name: "a short form over 255 with a query", text: "16.909060?x", blocked: true, opens: "16.13.223.4" },
  // Short dotted decimals with both a port and a path.
  { name: "a short decimal with a port and a path", text: "127.1:8080/admin", blocked: true, opens: "127.0.0.1" },
  { name: "a short decimal with a port and a backslash", text: "127.1:8080\\admin", blocked: true, opens: "127.0.0.1" },
  { name: "a short decimal with a port and a query", text: "127.1:8080?x", blocked: true, opens: "127.0.0.1" },
  // Four parts are an address on their own.
  { name: "four parts, one of them hex", text: "127.0x0.0.1", blocked: true, opens: "127.0.0.1" },
  { name: "four octal parts", text: "0177.0000.0000.0001", blocked: true, opens: "127.0.0.1" },
  { name: "four parts, one of them long", text: "127.0.0.0001", blocked: true, opens: "127.0.0.1" },
  { name: "four dotted parts with a port", text: "IP 1.2.3.4:27015", address: "1.2.3.4:27015", blocked: true, opens: "1.2.3.4" },
  { name: "five parts, whose first four the dotted pattern finds", text: "1.2.3.4.5/x", blocked: true, opens: null },

  // Versions, prices, scores and times that a browser would open, written as people write them.
  { name: "a game version with a mod loader", text: "Minecraft 1.20.1/Forge", address: "1.20.1/Forge", blocked: false, opens: "1.20.0.1" },
  { name: "a price per month", text: "Only $9.99/month", address: "9.99/month", blocked: false, opens: "9.0.0.99" },
  { name: "a price per month in Russian", text: "Подписка 4.99/мес", address: "4.99/мес", blocked: false, opens: "4.0.0.99" },
  { name: "a price whose cents begin with a zero", text: "Only $9.05/month", address: "9.05/month", blocked: false, opens: "9.0.0.5" },
  { name: "a beta version", text: "Версия 2.0/beta", address: "2.0/beta", blocked: false, opens: "2.0.0.0" },
  { name: "patch notes", text: "patch 1.20/notes", address: "1.20/notes", blocked: false, opens: "1.0.0.20" },
  { name: "kills, deaths and assists", text: "KDA 3.5/2/10", address: "3.5/2/10", blocked: false, opens: "3.0.0.5" },
  { name: "a score with a colon", text: "Матч 2.5:10", address: "2.5:10", blocked: false, opens: "2.0.0.5" },
  { name: "a time with a dot and seconds", text: "Начало 12.30:00", address: "12.30:00", blocked: false, opens: "12.0.0.30" },
  { name: "a morning time with a dot and seconds", text: "Начало 07.30:00", address: "07.30:00", blocked: false, opens: "7.0.0.30" },
  { name: "an aspect ratio", text: "2.5:1", blocked: false, opens: "2.0.0.5" },
  { name: "a wide aspect ratio", text: "2.35:1", blocked: false, opens: "2.0.0.35" },
  { name: "a score out of five", text: "4.5/5", blocked: false, opens: "4.0.0.5" },
  { name: "a score out of ten, before a full stop", text: "8.5/10.", blocked: false, opens: "8.0.0.5" },
  { name: "a decimal", text: "3.14", blocked: false, opens: "3.0.0.14" },
  { name: "a speed", text: "1.0x", blocked: false, opens: "1.0.0.0" },
  { name: "a date", text: "03.05.2024", blocked: false, opens: "3.5.7.232" },
  { name: "a date with slashes", text: "01/02/2024", blocked: false, opens: "0.0.0.1" },
  { name: "an evening time", text: "Сегодня в 21:00", address: "21:00", blocked: false, opens: "0.0.0.21" },
  { name: "a morning time", text: "07:30", blocked: false, opens: "0.0.0.7" },
  { name: "a clock time range", text: "19:00/20:00", blocked: false, opens: "0.0.0.19" },
  { name: "a morning time range", text: "05:30/06:30", blocked: false, opens: "0.0.0.5" },
  { name: "round the clock", text: "24/7", blocked: false, opens: "0.0.0.24" },
  { name: "a rate", text: "5/day", blocked: false, opens: "0.0.0.5" },
  { name: "a bare hex number", text: "0xFF", blocked: false, opens: "0.0.0.255" },
  // On the line: an address, but spelled as a decimal with only one of a port and a path, or ending a sentence.
  { name: "a short decimal with a path only", text: "127.1/admin", blocked: false, opens: "127.0.0.1" },
  { name: "a short decimal with a trailing dot and a path only", text: "127.1./admin", blocked: false, opens: "127.0.0.1" },
  { name: "a short decimal with a port only", text: "127.1:8080", blocked: false, opens: "127.0.0.1" },
  { name: "a hex part with nothing after", text: "0x7f.1", blocked: false, opens: "127.0.0.1" },
  { name: "a hex part ending a question", text: "это 0x7f.1?", address: "0x7f.1?", blocked: false, opens: "127.0.0.1" },
  { name: "a hex part ending a sentence", text: "это 0x7f.1.", address: "0x7f.1.", blocked: false, opens: "127.0.0.1" },

  // What no browser opens.
  { name: "a version after a letter", text: "v1.2:3", blocked: false, opens: null },
  { name: "a Windows build, a part over 255", text: "10.0.19045.3693", blocked: false, opens: null },
  { name: "a SteamID", text: "76561197960287930", blocked: false, opens: null },
  { name: "a number glued to letters", text: "127.1abc/admin", blocked: false, opens: null },
  { name: "an octal part with an eight", text: "0178.1/admin", blocked: false, opens: null },
  { name: "a last part out of range", text: "1.16777216/x", blocked: false, opens: null },
];

const ipv4 = /^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$/;

function browserOpens(address: string): string | null {
  try {
    const { hostname } = new NodeURL(`http://${address}`);
    return ipv4.test(hostname) ? hostname : null;
  } catch {
    return null;
  }
}

describe("numbers as addresses", () => {
  it.each(numberRows)("$name: $text", ({ text, address = text, blocked, opens }) => {
    expect(text.includes(address)).toBe(true);
    expect(browserOpens(address)).toBe(opens);
    expect(screenLinks(text)).toBe(blocked ? BLOCKED_TEXT : text);
  });
});

describe("screenLinks and showText", () => {
  it.each([
    ["plain text stays", "Привет, как дела?", "Привет, как дела?"],
    ["an allowed link keeps the text unchanged", "  заходи  t.me/morvast  ", "  заходи  t.me/morvast  "],
    ["one blocked word replaces the whole text", "заходи на example.com сегодня", BLOCKED_TEXT],
    ["a link after a line break", "смотри\nhttp://x", BLOCKED_TEXT],
    ["an empty text", "", ""],
  ])("%s", (_, text, expected) => {
    expect(screenLinks(text)).toBe(expected);
  });

  it("shows the blocked text, and a message that reads it, in the interface language", () => {
    writePreference("language", "en");
    expect(showText("see example.com")).toBe("Link blocked");
    expect(showText(BLOCKED_TEXT)).toBe("Link blocked");
    expect(showText("t.me/morvast")).toBe("t.me/morvast");
  });
});

describe("platform table", () => {
  it("holds 65 different hosts on 27 platforms, Steam with the hosts of its three entries", () => {
    const hosts = linkPlatforms.flatMap((platform) => platform.hosts);
    expect(hosts).toHaveLength(65);
    expect(hostPaths.size).toBe(65);
    expect(platformHosts.size).toBe(27);
    expect(platformHosts.get("Steam")).toEqual([steamStoreHost, "s.team", steamCommunityHost, `www.${steamCommunityHost}`]);
  });
});

describe("domain search", () => {
  it.each([
    ["a link with the scheme searches the host only", "HTTPS://t.me/joinchat", "ru", ["Telegram"]],
    ["a letter without its accent", "cafe", "ru", ["Naver Café"]],
    ["a Russian name in the Russian interface", "одноклассники", "ru", ["Одноклассники"]],
    ["a Russian name in the English interface", "Одноклассники", "en", ["Одноклассники"]],
    ["the translated name", "VK", "en", ["ВКонтакте"]],
    ["nothing", "no-such-site", "ru", []],
  ])("%s", (_, query, language, expected) => {
    writePreference("language", language);
    expect(matchingPlatforms(query)).toEqual(expected);
  });

  it("counts matches against all platforms and lists the Steam example", async () => {
    const root = document.createElement("div");
    await act(() => render(<DomainSearch />, root));
    expect(root.querySelector("[role=status]")?.textContent).toBe("27 / 27");
    expect(root.textContent).toContain(`Пример ссылки на игру · ${steamStoreHost}/app/648800/`);
    const field = root.querySelector("input") as HTMLInputElement;
    field.value = "twitch";
    await act(() => {
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(root.querySelector("[role=status]")?.textContent).toBe("1 / 27");
    expect(root.querySelector("dd")?.textContent).toBe("twitch.tv · www.twitch.tv");
    field.value = "zzz";
    await act(() => {
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(root.querySelector("dl")).toBeNull();
    expect(root.textContent).toContain("Ничего не найдено");
  });
});
