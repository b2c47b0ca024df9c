import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanFriendName, loadSteamFriends, openSteamChat, parseFriendsPage } from "../../../src/main/steam/friends";

const ANYA = "76561197960287930";
const MAX = "76561197960287931";

function block(id: string, name: string, extra = ""): string {
  return `<div class="selectable friend_block_v2 persona" data-steamid="${id}"${extra}><div class="friend_block_content">${name}<br><span>Online</span></div></div>`;
}

function page(...blocks: string[]): string {
  return `<html><body><div class="profile_header"></div><div id="friends_list">${blocks.join("\n")}</div></body></html>`;
}

describe("cleanFriendName", () => {
  it.each([
    ["lower-case ampersand entity", "Tom&amp;Jerry", "Tom&Jerry"],
    ["the six names", "&quot;&apos;&gt;&lt;&nbsp;x", "\"'>< x"],
    ["hexadecimal emoji reference", "Max &#x1F3AE;", "Max 🎮"],
    ["hexadecimal digits in upper case", "&#x1f3Ae;", "🎮"],
    ["decimal reference", "&#65;&#1041;", "AБ"],
    ["code point 0 goes", "a&#0;b", "ab"],
    ["code point beyond U+10FFFF goes", "a&#x110000;b&#99999999999999999999;c", "abc"],
    ["a lone surrogate reference goes like 0", "a&#xD83C;b&#57343;c", "abc"],
    ["upper-case entity name goes", "Tom&AMP;Jerry&Quot;", "TomJerry"],
    ["capital X reference goes", "a&#X41;b", "ab"],
    ["unknown names and bare ampersands stay", "R&D &copy; &amp", "R&D &copy; &amp"],
    ["white space trimmed after decoding", " \t&nbsp;Аня \n", "Аня"],
  ])("%s", (_, raw, expected) => {
    expect(cleanFriendName(raw)).toBe(expected);
  });

  it("keeps the first 96 code units of a long name", () => {
    expect(cleanFriendName("x".repeat(200))).toBe("x".repeat(96));
  });

  it("never ends a cut name on half a surrogate pair", () => {
    const name = `${"x".repeat(95)}🎮tail`;
    const cleaned = cleanFriendName(name);
    expect(cleaned).toBe("x".repeat(95));
    expect(cleanFriendName(`${"x".repeat(94)}🎮tail`)).toBe(`${"x".repeat(94)}🎮`);
  });
});

describe("parseFriendsPage", () => {
  it.each([
    ["two blocks in page order", page(block(MAX, "Max"), block(ANYA, "Аня")), [
      { id: MAX, name: "Max" },
      { id: ANYA, name: "Аня" },
    ]],
    ["a name that cleans to nothing takes the id", page(block(ANYA, "   "), block(MAX, "&#0;")), [
      { id: ANYA, name: ANYA },
      { id: MAX, name: MAX },
    ]],
    ["a friend listed twice keeps the first place and the later name", page(block(ANYA, "Old"), block(MAX, "Max"), block(ANYA, "New")), [
      { id: ANYA, name: "New" },
      { id: MAX, name: "Max" },
    ]],
    ["a block with a 16-digit id is skipped", page(block("7656119796028793", "Short"), block(MAX, "Max")), [{ id: MAX, name: "Max" }]],
    ["a block without the name element is skipped", page(
      `<div class="friend_block_v2" data-steamid="${ANYA}"><div class="friend_block_content other">Аня</div></div>`,
      block(MAX, "Max"),
    ), [{ id: MAX, name: "Max" }]],
    ["an attribute that only ends in data-steamid does not count", page(
      `<div class="friend_block_v2" xdata-steamid="${ANYA}"><div class="friend_block_content">Аня</div></div>`,
      block(MAX, "Max"),
    ), [{ id: MAX, name: "Max" }]],
    ["a user without friends", page(), []],
    ["a private profile", '<div class="profile_private_info">This profile is private.</div>', "hidden"],
    ["a profile page without the list", '<div class="profile_header">Лера</div>', "hidden"],
    ["an error page of the site", "<html><body>Sorry! An error was encountered.</body></html>", "error"],
    ["people in a form the parser does not read", page(block("7656119796028793", "Short")), "error"],
  ])("%s", (_, html, expected) => {
    expect(parseFriendsPage(html)).toEqual(expected);
  });

  it("keeps markup in a name as text", () => {
    const result = parseFriendsPage(page(block(ANYA, "&lt;img src=x onerror=alert(1)&gt;")));
    expect(result).toEqual([{ id: ANYA, name: "<img src=x onerror=alert(1)>" }]);
  });
});

describe("loadSteamFriends and openSteamChat", () => {
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    delete window.morvastDesktop;
  });

  function host(answer: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
    const invoke = vi.fn(answer);
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    return invoke;
  }

  it("asks steam_friends for the path and parses the page", async () => {
    const invoke = host(async () => page(block(ANYA, "Аня")));
    await expect(loadSteamFriends("id/lera")).resolves.toEqual([{ id: ANYA, name: "Аня" }]);
    expect(invoke).toHaveBeenCalledWith("steam_friends", { path: "id/lera" });
  });

  it("prefers the desktop bridge's friends method", async () => {
    const invoke = host(async () => "never");
    const friends = vi.fn(async () => page());
    window.morvastDesktop = { friends };
    await expect(loadSteamFriends("profiles/76561197960287930")).resolves.toEqual([]);
    expect(friends).toHaveBeenCalledWith("profiles/76561197960287930");
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    ["the command fails", async () => Promise.reject("Steam unavailable")],
    ["the answer is not text", async () => ({ html: "<div>" })],
  ])("rejects when %s", async (_, answer) => {
    host(answer);
    await expect(loadSteamFriends("id/lera")).rejects.toBeDefined();
  });

  it("rejects without any bridge", async () => {
    await expect(loadSteamFriends("id/lera")).rejects.toBeDefined();
  });

  it("opens the chat through steam_chat and passes its error text on", async () => {
    const invoke = host(async () => Promise.reject("Invalid SteamID"));
    await expect(openSteamChat("123")).rejects.toBe("Invalid SteamID");
    expect(invoke).toHaveBeenCalledWith("steam_chat", { id: "123" });
  });
});
