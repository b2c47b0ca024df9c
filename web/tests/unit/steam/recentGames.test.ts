import { afterEach, describe, expect, it, vi } from "vitest";
import { steamCommunityHost, steamStoreHost } from "../../../src/main/platform/deploymentSettings";
import { loadRecentGames, openSteamPrivacy, parseProfilePage, rankRoomsByInterest } from "../../../src/main/steam/recentGames";

const store = (id: string) => `https://${steamStoreHost}/app/${id}`;
const community = (id: string) => `https://${steamCommunityHost}/app/${id}/`;

function game(href: string, className = "game_name"): string {
  return `<div class="recent_game"><div class="game_info"><div class="${className}"><a class="whiteLink" href="${href}">Game</a></div></div></div>`;
}

function profile(...games: string[]): string {
  return `<div class="profile_header">Лера</div><div class="recent_games">${games.join("\n")}</div><a href="/id/lera/games/?tab=all">All games</a>`;
}

describe("parseProfilePage", () => {
  it.each([
    ["the first three of four recent games", profile(game(store("570")), game(store("730")), game(store("105600")), game(store("413150"))), [570, 730, 105600]],
    ["a game twice counts once", profile(game(store("570")), game(community("570")), game(store("730"))), [570, 730]],
    ["store and community links", profile(game(community("730")), game(store("570/"))), [730, 570]],
    ["the info caption class with white space before its quote", profile(game(store("570"), "game_info_cap  ")), [570]],
    ["class and link in any letter case", profile(game(store("570").toUpperCase().replace("/APP/", "/app/"), "GAME_NAME")), [570]],
    ["an unreadable link beside a readable one", profile(game(`http://${steamStoreHost}/app/570`), game(store("730"))), [730]],
    ["the shipped fixture's shape", `<div class="profile_header"></div><div class="recent_games"><div class="recent_game"><div class="game_info"><div class="game_name"><a href="${store("570")}">Tower Brawl</a></div></div></div></div>`, [570]],
    ["the private marker first", `<div class="profile_private_info"></div>${profile(game(store("570")))}`, "private"],
    ["a profile that could not be found", '<div class="error">The specified profile could not be found.</div>', "missing"],
    ["a profile not yet set up, any letter case", "<p>This user HAS NOT YET SET UP THEIR STEAM COMMUNITY PROFILE.</p>", "missing"],
    ["not a profile page", "<html>Service unavailable</html>", "error"],
    ["no recent-games block but the games link", '<div class="profile_header"></div><a href="/games/?tab=all">Games</a>', []],
    ["neither block nor games link", '<div class="profile_header"></div>', "hidden"],
  ])("%s", (_, html, expected) => {
    expect(parseProfilePage(html)).toEqual(expected);
  });

  it.each([
    ["11 digits", game(store("12345678901"))],
    ["another host", game("https://evil.example/app/570")],
    ["plain HTTP", game(`http://${steamStoreHost}/app/570`)],
    ["app id 0", game(store("0"))],
    ["an id over 2^32 - 1", game(store("4294967296"))],
    ["a link nested deeper than the name element", `<div class="recent_game"><div class="game_name"><span><a href="${store("570")}">x</a></span></div></div>`],
    ["an address that merely starts like the store's", game(`https://${steamStoreHost}.evil.example/app/570`)],
  ])("the recent-games block with only a link to %s is an error", (_, block) => {
    expect(parseProfilePage(profile(block))).toBe("error");
  });

  it("takes the largest app id the commands accept", () => {
    expect(parseProfilePage(profile(game(store("4294967295"))))).toEqual([4294967295]);
  });

  it("looks for the link only in the first 4096 characters of a game block", () => {
    const late = `<div class="recent_game">${" ".repeat(4096)}<div class="game_name"><a href="${store("570")}">x</a></div></div>`;
    expect(parseProfilePage(profile(late, game(store("730"))))).toEqual([730]);
  });
});

describe("rankRoomsByInterest", () => {
  const room = (key: string, tags: number[]) => ({ key, tags });

  it("ranks recent matches above favourites, keeps ties in room order and drops rooms without a match", () => {
    const rooms = [room("likesOnly", [105600, 413150]), room("none", [252490]), room("tieA", [730]), room("recentAndLikes", [570, 105600, 413150]), room("tieB", [730])];
    const ranked = rankRoomsByInterest(rooms, [570, 730, 3241660], [105600, 413150]);
    expect(ranked.map((m) => m.room.key)).toEqual(["recentAndLikes", "tieA", "tieB", "likesOnly"]);
    expect(ranked[0]).toMatchObject({ recent: [570], liked: [105600, 413150] });
  });

  it("uses only the first three recent games and counts a repeated room game once", () => {
    const ranked = rankRoomsByInterest([room("a", [548430, 548430, 570])], [570, 730, 105600, 548430], []);
    expect(ranked).toEqual([{ room: { key: "a", tags: [548430, 548430, 570] }, recent: [570], liked: [] }]);
  });
});

describe("loadRecentGames", () => {
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    delete window.morvastDesktop;
  });

  const host = (answer: () => Promise<unknown>) => {
    const invoke = vi.fn(answer);
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    return invoke;
  };

  it("asks steam_activity and parses the page", async () => {
    const invoke = host(async () => profile(game(store("570"))));
    await expect(loadRecentGames("id/lera")).resolves.toEqual([570]);
    expect(invoke).toHaveBeenCalledWith("steam_activity", { path: "id/lera" });
  });

  it.each([
    ["a failing command", () => host(async () => Promise.reject("Steam unavailable"))],
    ["an answer that is not text", () => host(async () => 42)],
    ["a throwing desktop bridge", () => (window.morvastDesktop = { activity: () => Promise.reject(new Error("x")) })],
    ["no bridge at all", () => undefined],
  ])("gives error for %s", async (_, arrange) => {
    arrange();
    await expect(loadRecentGames("id/lera")).resolves.toBe("error");
  });
});

describe("openSteamPrivacy", () => {
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    vi.restoreAllMocks();
  });

  it("calls steam_privacy with no arguments through the host", async () => {
    const invoke = vi.fn(async () => null);
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await openSteamPrivacy();
    expect(invoke).toHaveBeenCalledWith("steam_privacy", {});
  });

  it("opens the settings address with no opener in a plain browser", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openSteamPrivacy();
    expect(open).toHaveBeenCalledWith(`https://${steamCommunityHost}/my/edit/settings/`, "_blank", "noopener,noreferrer");
  });
});
