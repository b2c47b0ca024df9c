import { describe, expect, it, vi } from "vitest";
import { allGames } from "../../../src/main/catalogue/games";
import { outgoingChat, sendChat } from "../../../src/pilot/chat/chatRules";
import { candidateGames, checkedGame, ownVote, voteButtonDisabled, voteButtonLabel, voteHeading } from "../../../src/pilot/votes/voteRules";

const CS2 = 730;
const DOTA = 570;
const RAFT = 648800;

describe("vote heading", () => {
  it.each([
    { name: "two of two for one game", ballots: [CS2, CS2], players: 2, heading: { kind: "all", game: CS2 } },
    { name: "one of one", ballots: [CS2], players: 1, heading: { kind: "tonight" } },
    { name: "two of three", ballots: [CS2, CS2], players: 3, heading: { kind: "tonight" } },
    { name: "two of two for two games", ballots: [CS2, DOTA], players: 2, heading: { kind: "tonight" } },
    { name: "no ballots in an empty room", ballots: [], players: 0, heading: { kind: "tonight" } },
    { name: "three of three for one game", ballots: [RAFT, RAFT, RAFT], players: 3, heading: { kind: "all", game: RAFT } },
  ])("$name", ({ ballots, players, heading }) => {
    expect(voteHeading(ballots, players)).toEqual(heading);
  });
});

describe("candidate games", () => {
  it("room games, then ballots, then the catalogue in app-id order, each once", () => {
    const games = candidateGames({ tags: [RAFT, CS2], votes: { a: 99999, b: CS2, c: DOTA } });
    expect(games.slice(0, 4)).toEqual([RAFT, CS2, 99999, DOTA]);
    expect(games.slice(4)).toEqual(allGames.filter((game) => game !== RAFT && game !== CS2 && game !== DOTA));
    expect(new Set(games).size).toBe(games.length);
  });

  it("a room without games or ballots offers the catalogue", () => {
    expect(candidateGames({ tags: [], votes: {} })).toEqual(allGames);
  });
});

describe("the vote button", () => {
  it.each([
    { name: "nothing chosen, no vote", selection: undefined, own: undefined, disabled: true, label: "Голосовать" },
    { name: "chosen, no vote yet", selection: CS2, own: undefined, disabled: false, label: "Голосовать" },
    { name: "chosen the own vote again", selection: CS2, own: CS2, disabled: true, label: "Изменить голос" },
    { name: "chosen another game", selection: DOTA, own: CS2, disabled: false, label: "Изменить голос" },
  ])("$name", ({ selection, own, disabled, label }) => {
    expect(voteButtonDisabled(selection, own)).toBe(disabled);
    expect(voteButtonLabel(own)).toBe(label);
  });

  it("the radio shows the local selection first, else the own vote", () => {
    expect(checkedGame(DOTA, CS2)).toBe(DOTA);
    expect(checkedGame(undefined, CS2)).toBe(CS2);
  });

  it("the own vote is the ballot under the own uid only", () => {
    const room = { votes: { u1: CS2, u2: DOTA } };
    expect(ownVote(room, "u2")).toBe(DOTA);
    expect(ownVote(room, "")).toBeUndefined();
    expect(ownVote(room, "toString")).toBeUndefined();
  });
});

describe("chat sending", () => {
  const blockLinks = (text: string) => (text.includes("evil.example") ? "Ссылка заблокирована" : text);

  it.each([
    { name: "only spaces", typed: "   \t ", sent: undefined },
    { name: "trimmed", typed: "  привет  ", sent: "привет" },
    { name: "a blocked link replaces the whole text", typed: "смотри evil.example/x", sent: "Ссылка заблокирована" },
  ])("$name", ({ typed, sent }) => {
    expect(outgoingChat(typed, blockLinks)).toBe(sent);
  });

  it("a blank line never reaches the service", async () => {
    const say = vi.fn(async () => true);
    expect(await sendChat({ typed: "  ", sending: false }, blockLinks, say)).toBeUndefined();
    expect(say).not.toHaveBeenCalled();
  });

  it("a second submit while sending sends nothing", async () => {
    const say = vi.fn(async () => true);
    expect(await sendChat({ typed: "раз", sending: true }, blockLinks, say)).toBeUndefined();
    expect(say).not.toHaveBeenCalled();
  });

  it.each([
    { name: "success clears the field", ok: true, left: "" },
    { name: "a failed say keeps the typed text", ok: false, left: " ещё раз " },
  ])("$name", async ({ ok, left }) => {
    const say = vi.fn(async () => ok);
    expect(await sendChat({ typed: " ещё раз ", sending: false }, blockLinks, say)).toBe(left);
    expect(say).toHaveBeenCalledWith("ещё раз");
  });
});
