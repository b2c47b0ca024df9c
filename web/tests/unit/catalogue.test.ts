import { afterEach, describe, expect, it } from "vitest";
import { allGames, gameName, libraryOrder } from "../../src/main/catalogue/games";
import { NO_DATA, personas, ratingText, demoRatings, type Persona } from "../../src/main/catalogue/personas";
import { pluralForm } from "../../src/main/catalogue/pluralForm";
import { sharedGames } from "../../src/main/catalogue/sharedGames";

function setLanguage(language: string | null) {
  if (language === null) localStorage.removeItem("morvast.language");
  else localStorage.setItem("morvast.language", language);
  window.dispatchEvent(new Event("morvast:preferences"));
}

afterEach(() => setLanguage(null));

describe("pluralForm", () => {
  const forms = ["общая игра", "общие игры", "общих игр"] as const;
  it.each([
    [0, 2, 2],
    [1, 0, 0],
    [2, 1, 2],
    [3, 1, 2],
    [4, 1, 2],
    [5, 2, 2],
    [11, 2, 2],
    [12, 2, 2],
    [14, 2, 2],
    [21, 0, 2],
    [22, 1, 2],
    [111, 2, 2],
  ])("%i gives Russian form %i and English form %i", (n, russian, english) => {
    setLanguage("ru");
    expect(pluralForm(n, ...forms)).toBe(forms[russian]);
    setLanguage("en");
    expect(pluralForm(n, ...forms)).toBe(forms[english]);
  });

  it("reads the first English form only for one", () => {
    setLanguage("en");
    expect(pluralForm(1, "game", "games", "games")).toBe("game");
  });
});

const names = (games: readonly number[]) => games.map(gameName);
const lacking = (partial: { game: number; missing: Persona }[]) => partial.map(({ game, missing }) => [gameName(game), missing.id]);

describe("sharedGames", () => {
  const { anya, max, ilya, lera, katya, sasha } = personas;

  it("anya, max, ilya and lera", () => {
    const result = sharedGames([anya, max, ilya, lera]);
    expect(result.hidden).toBe(false);
    expect(names(result.shared)).toEqual(["R.E.P.O.", "Lethal Company", "Phasmophobia", "Content Warning", "PICO PARK", "Terraria"]);
    expect(lacking(result.partial)).toEqual([
      ["Raft", "max"],
      ["Valheim", "anya"],
      ["Stardew Valley", "ilya"],
      ["Don\u2019t Starve Together", "ilya"],
    ]);
  });

  it("sasha, katya, max and lera, in library order whatever the order of players", () => {
    const expected = {
      shared: ["Terraria", "Stardew Valley", "Don\u2019t Starve Together"],
      partial: [
        ["R.E.P.O.", "sasha"],
        ["Lethal Company", "sasha"],
        ["Phasmophobia", "sasha"],
        ["Content Warning", "sasha"],
        ["PICO PARK", "sasha"],
        ["Raft", "max"],
        ["Valheim", "sasha"],
        ["Dota 2", "max"],
        ["Counter-Strike 2", "max"],
        ["Deep Rock Galactic", "max"],
        ["Rust", "max"],
      ],
    };
    for (const players of [
      [sasha, katya, max, lera],
      [lera, max, katya, sasha],
    ]) {
      const result = sharedGames(players);
      expect(names(result.shared)).toEqual(expected.shared);
      expect(lacking(result.partial)).toEqual(expected.partial);
    }
  });

  it("one player: that player's games, nothing partial", () => {
    const result = sharedGames([sasha]);
    expect(result.shared).toEqual(libraryOrder.filter((game) => (sasha.library as number[]).includes(game)));
    expect(result.partial).toEqual([]);
  });

  it("a hidden library hides everything", () => {
    const hiddenMax = { ...max, library: NO_DATA };
    expect(sharedGames([anya, hiddenMax, lera])).toEqual({ hidden: true, shared: [], partial: [] });
  });

  it("no players: nothing", () => {
    expect(sharedGames([])).toEqual({ hidden: false, shared: [], partial: [] });
  });

  it("counts only catalogue games", () => {
    const collector = { library: [440, 570] };
    expect(sharedGames([collector, { library: [440, 570] }]).shared).toEqual([570]);
  });
});

describe("catalogue data", () => {
  it("lists every game in ascending app-id order and orders every game in the library order", () => {
    expect(allGames).toEqual([570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660]);
    expect([...libraryOrder].sort((a, b) => a - b)).toEqual(allGames);
  });

  it("shows ratings with one decimal", () => {
    expect(ratingText(demoRatings.katya)).toBe("5.0");
    expect(ratingText(demoRatings.sasha)).toBe("4.3");
  });
});
