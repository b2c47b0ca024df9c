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
    ["a dot in round brackets", "example(.)com"],
    ["a dot in curly brackets", "example{.}com"],
    ["the word dot in round brackets", "example(dot)com"],
    ["the word dot in curly brackets", "example{dot}com"],
  ])("blocks %s", (_, word) => {
    expect(isBlockedWord(word)).toBe(true);
  });
});

// Numbers that a browser reads as an IPv4 address are blocked; numbers that people write are not.
describe("numbers as addresses", () => {
  it.each([
    ["a hex part and a dotted part, with a path", "0x7f.1/admin", true],
    ["four octal parts", "0177.0000.0000.0001", true],
    ["two parts with a port and a path", "127.1:8080/admin", true],
    ["one integer with a path", "2130706433/admin", true],
    ["one integer with a number path", "2130706433/1", true],
    ["one integer before a slash", "2130706433/", true],
    ["two parts with a word path", "127.1/admin", true],
    ["three parts with a path, after the https scheme", "https://192.168.257/", true],
    ["a dotted number with a hex part", "127.0x0.0.1", true],
    ["four dotted numbers of any length", "127.0.0.0001", true],
    ["a dotted number with a port", "127.1:8080", true],
    ["a hex number with a port", "0x7f000001:80", true],
    ["a hex number before a slash", "0x7f000001/x", true],
    ["a trailing dot on the host", "127.1./admin", true],
    ["an aspect ratio", "2.5:1", false],
    ["a wide aspect ratio", "2.35:1", false],
    ["a version", "v1.2:3", false],
    ["a Windows build, a part over 255", "10.0.19045.3693", false],
    ["a score out of five", "4.5/5", false],
    ["a score out of ten, before a full stop", "8.5/10.", false],
    ["round the clock", "24/7", false],
    ["a rate", "5/day", false],
    ["a clock time", "20:30", false],
    ["a clock time range", "19:00/20:00", false],
    ["a date", "03.05.2024", false],
    ["a date with slashes", "01/02/2024", false],
    ["a decimal", "3.14", false],
    ["a bare hex number", "0xFF", false],
    ["a hex number and a dotted part, with nothing after", "0x7f.1", false],
    ["a SteamID", "76561197960287930", false],
    ["a speed", "1.0x", false],
    ["a number glued to letters", "127.1abc/admin", false],
    ["an octal part with an eight", "0178.1/admin", false],
    ["a last part out of range", "1.16777216/x", false],
    ["five parts, whose first four the dotted pattern finds", "1.2.3.4.5/x", true],
  ])("%s: %j blocked %s", (_, word, blocked) => {
    expect(isBlockedWord(word)).toBe(blocked);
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
