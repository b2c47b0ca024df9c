import { describe, expect, it } from "vitest";
import { NO_DATA, personas } from "../../src/main/catalogue/personas";
import { sharedGames } from "../../src/main/catalogue/sharedGames";
import { hiddenLibraryCall } from "../../src/main/lobby/demoRoomView";
import { createDemoRoomDirectory } from "../../src/main/lobby/demoRoomDirectory";
import { firstShortlist, moreGames, refreshShortlist, showGame } from "../../src/main/lobby/shortlist";
import { smartCandidates, smartReason, type SmartInputs } from "../../src/main/lobby/smartPick";

const REPO = 3241660;
const LETHAL = 1966720;
const PHASMO = 739630;
const CONTENT = 2881650;
const PICO = 1509960;
const TERRARIA = 105600;
const RAFT = 648800;
const VALHEIM = 892970;
const DOTA = 570;
const CS2 = 730;

function joined(key: string) {
  const result = createDemoRoomDirectory().join(key);
  if (!result.ok) throw new Error(`join ${key} failed`);
  return result.value;
}

describe("short list of shared games", () => {
  const talk = joined("talk");
  const shared = sharedGames(talk.room.players).shared;

  it("talk offers ten shared games and starts with the first six", () => {
    expect(shared).toHaveLength(10);
    expect(firstShortlist(shared)).toEqual([REPO, LETHAL, PHASMO, CONTENT, PICO, TERRARIA]);
  });

  it("refreshing twice shows the unseen games, then brings back the earliest seen ones", () => {
    const first = firstShortlist(shared);
    const once = moreGames(shared, first, {}, first);
    if (!once.changed) throw new Error("nothing changed");
    expect(once.shown).toEqual([RAFT, VALHEIM, DOTA, CS2, PICO, TERRARIA]);
    const twice = moreGames(shared, once.shown, {}, once.seen);
    if (!twice.changed) throw new Error("nothing changed");
    expect(twice.shown.slice(0, 4)).toEqual([REPO, LETHAL, PHASMO, CONTENT]);
    expect(twice.notice).toBe("Подборка обновлена. Голоса сохранены");
  });

  it("a game with a ballot stays in its place", () => {
    const first = firstShortlist(shared);
    expect(refreshShortlist(shared, first, { lera: LETHAL }, first)).toEqual([RAFT, LETHAL, VALHEIM, DOTA, CS2, TERRARIA]);
  });

  it.each([
    {
      name: "no more shared games than shown",
      key: "horror",
      votes: undefined,
      notice: "Все общие игры уже в списке",
    },
    {
      name: "every shown game pinned by a vote",
      key: "talk",
      votes: { a: REPO, b: LETHAL, c: PHASMO, d: CONTENT, e: PICO, f: TERRARIA },
      notice: "Все варианты закреплены голосами",
    },
  ])("nothing to refresh: $name", ({ key, votes, notice }) => {
    const call = joined(key);
    const list = sharedGames(call.room.players).shared;
    const shown = firstShortlist(list);
    expect(moreGames(list, shown, votes ?? call.votes, shown)).toEqual({ changed: false, notice });
  });

  it.each<{ name: string; votes: Record<string, number>; game: number; shown: number[] }>([
    { name: "an unshown game replaces the first one without a ballot", votes: { lera: REPO }, game: CS2, shown: [REPO, CS2, PHASMO] },
    { name: "a shown game changes nothing", votes: {}, game: PHASMO, shown: [REPO, LETHAL, PHASMO] },
    { name: "every place pinned appends it", votes: { a: REPO, b: LETHAL, c: PHASMO }, game: CS2, shown: [REPO, LETHAL, PHASMO, CS2] },
  ])("$name", ({ votes, game, shown }) => {
    expect(showGame([REPO, LETHAL, PHASMO], votes, game)).toEqual(shown);
  });
});

describe("smart list", () => {
  const horror = joined("horror");
  const base: SmartInputs = {
    candidates: sharedGames(horror.room.players).shared,
    ballots: Object.values(horror.votes),
    roomGames: horror.room.tags,
    playerCount: horror.room.players.length,
    favourites: [],
  };

  it.each([
    {
      name: "without favourites",
      favourites: [],
      top: [REPO, LETHAL, PHASMO, CONTENT, PICO],
      reasons: ["Есть голоса", "Есть голоса", "По размеру", "По размеру", "По размеру"],
    },
    {
      name: "with a liked Terraria",
      favourites: [TERRARIA],
      top: [REPO, LETHAL, TERRARIA, PHASMO, CONTENT],
      reasons: ["Есть голоса", "Есть голоса", "В избранном", "По размеру", "По размеру"],
    },
  ])("horror $name", ({ favourites, top, reasons }) => {
    const inputs = { ...base, favourites };
    const five = smartCandidates(inputs).slice(0, 5);
    expect(five).toEqual(top);
    expect(five.map((game) => smartReason(game, inputs))).toEqual(reasons);
  });

  it("a room game without ballots is labelled as such", () => {
    expect(smartReason(REPO, { ...base, ballots: [] })).toBe("Игра комнаты");
  });

  it("a game for at most four is no candidate in a room of five", () => {
    const five = smartCandidates({ ...base, playerCount: 5 });
    expect(five).not.toContain(LETHAL);
    expect(five).toContain(REPO);
    expect(five).toContain(TERRARIA);
  });
});

describe("hidden-library copy", () => {
  it("hides Max's games and the votes in a copy only", () => {
    const horror = joined("horror");
    const copy = hiddenLibraryCall(horror);
    expect(copy.room.players.find((p) => p.id === "max")?.library).toBe(NO_DATA);
    expect(copy.votes).toEqual({});
    expect(sharedGames(copy.room.players).hidden).toBe(true);
    expect(personas.max.library).not.toBe(NO_DATA);
    expect(horror.room.players.find((p) => p.id === "max")?.library).toBe(personas.max.library);
    expect(Object.keys(horror.votes)).toHaveLength(4);
  });
});
