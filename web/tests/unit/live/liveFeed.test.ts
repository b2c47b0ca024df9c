import { describe, expect, it } from "vitest";
import { pageCount } from "../../../src/main/lobby/feedRules";
import {
  adoptReplyPage,
  changeFilters,
  defaultLiveFilters,
  emptyCardText,
  feedRooms,
  frontCardIndex,
  liveFiltersActive,
  type LiveFilters,
} from "../../../src/pilot/feed/liveFeedRules";
import { readRoom, readRooms, type LiveRoom } from "../../../src/pilot/session/records";

function room(key: string, fields: Partial<LiveRoom> = {}): LiveRoom {
  return { key, title: key, description: "", tags: [], purposes: [], capacity: 4, players: [], creator: null, open: true, direct: false, votes: {}, messages: [], ...fields };
}

const TERRARIA = 105600;
const RAFT = 648800;
const rooms = [
  room("dig", { tags: [TERRARIA], capacity: 4, purposes: ["teammate"] }),
  room("sail", { tags: [RAFT, TERRARIA], capacity: 6, purposes: ["company", "meet"] }),
  room("chat", { tags: [], capacity: 4, purposes: ["meet"] }),
  room("raft", { tags: [RAFT], capacity: 2 }),
];
const keys = (list: readonly LiveRoom[]) => list.map((r) => r.key);

describe("page-side filtering", () => {
  it.each<{ name: string; filters: Partial<LiveFilters>; shown: string[] }>([
    { name: "defaults keep all", filters: {}, shown: ["dig", "sail", "chat", "raft"] },
    { name: "a room whose tags lack the game goes", filters: { game: RAFT }, shown: ["sail", "raft"] },
    { name: "capacity 4 keeps exactly 4 seats", filters: { capacity: 4 }, shown: ["dig", "chat"] },
    { name: "purpose meet", filters: { purpose: "meet" }, shown: ["sail", "chat"] },
    { name: "game and capacity together", filters: { game: TERRARIA, capacity: 6 }, shown: ["sail"] },
    { name: "nothing matches", filters: { capacity: 8 }, shown: [] },
  ])("$name", ({ filters, shown }) => {
    expect(keys(feedRooms(rooms, { ...defaultLiveFilters, ...filters }))).toEqual(shown);
  });

  it("browsing never lists the room of the call, even when it matches", () => {
    expect(keys(feedRooms(rooms, defaultLiveFilters, "sail"))).toEqual(["dig", "chat", "raft"]);
  });
});

describe("paging", () => {
  it.each([
    { name: "101 rooms", total: 101, pages: 3 },
    { name: "100 rooms", total: 100, pages: 2 },
    { name: "none", total: 0, pages: 1 },
  ])("$name → $pages", ({ total, pages }) => {
    expect(pageCount(total)).toBe(pages);
  });

  it.each<{ name: string; reply: unknown; page: number }>([
    { name: "a reply naming page 1 after page 3 was asked", reply: 1, page: 1 },
    { name: "the same page", reply: 3, page: 3 },
    { name: "no page in the reply", reply: undefined, page: 3 },
    { name: "a page that is no number", reply: "1", page: 3 },
    { name: "a negative page", reply: -1, page: 3 },
    { name: "a fraction", reply: 1.5, page: 3 },
  ])("$name", ({ reply, page }) => {
    expect(adoptReplyPage({ ...defaultLiveFilters, page: 3 }, reply).page).toBe(page);
  });

  it("every filter change but paging returns to the first page", () => {
    expect(changeFilters({ ...defaultLiveFilters, page: 2 }, { game: RAFT })).toEqual({ ...defaultLiveFilters, game: RAFT, page: 0 });
  });
});

describe("feed details", () => {
  it.each<{ name: string; filters: Partial<LiveFilters>; active: boolean }>([
    { name: "defaults", filters: {}, active: false },
    { name: "a game alone has its own menu", filters: { game: RAFT }, active: false },
    { name: "capacity", filters: { capacity: 3 }, active: true },
    { name: "purpose", filters: { purpose: "date" }, active: true },
  ])("filters button pressed: $name", ({ filters, active }) => {
    expect(liveFiltersActive({ ...defaultLiveFilters, ...filters })).toBe(active);
  });

  it.each([
    { name: "the key last selected", key: "chat", index: 2 },
    { name: "a key no longer listed falls back to the first", key: "gone", index: 0 },
    { name: "nothing selected yet", key: undefined, index: 0 },
  ])("front card: $name", ({ key, index }) => {
    expect(frontCardIndex(rooms, key)).toBe(index);
  });

  it.each([
    {
      name: "a game filter while browsing",
      filters: { ...defaultLiveFilters, game: RAFT },
      browsing: true,
      text: { heading: "По этой игре мест пока нет", text: "Вы остаётесь в звонке. Новые комнаты появятся здесь автоматически.", resetFilters: false, allGames: true },
    },
    {
      name: "a capacity filter outside a call",
      filters: { ...defaultLiveFilters, capacity: 5 },
      browsing: false,
      text: {
        heading: "Открытых комнат пока нет",
        text: "Создайте свою комнату. Она появится у других участников теста, когда вы подключитесь.",
        resetFilters: true,
        allGames: false,
      },
    },
  ])("empty card: $name", ({ filters, browsing, text }) => {
    expect(emptyCardText(filters, browsing)).toEqual(text);
  });
});

describe("reading rooms", () => {
  it("rooms without a text key are not shown", () => {
    expect(keys(readRooms([{ key: "a", players: [] }, { key: 7, players: [] }, { players: [] }, null, "b", { key: "c", players: [] }]))).toEqual(["a", "c"]);
  });

  it("app ids that are not unsigned 32-bit integers leave tags, votes and the random game", () => {
    const read = readRoom({
      key: "k",
      players: [],
      tags: [-1, 1.5, 4_294_967_296, "570", 730, 4_294_967_295],
      votes: { u1: 730, u2: -5, u3: "730", u4: 2 ** 32 },
      randomGame: 2 ** 40,
    });
    expect(read?.tags).toEqual([730, 4_294_967_295]);
    expect(read?.votes).toEqual({ u1: 730 });
    expect(read?.randomGame).toBeUndefined();
  });

  it("players without a text id and messages without a text are dropped", () => {
    const read = readRoom({
      key: "k",
      players: [{ id: "p1", name: "Аня", rating: 4.5 }, { name: "no id" }, { id: 3, name: "x" }],
      messages: [{ id: "m1", name: "Аня", text: "привет" }, { id: "m2", name: "Аня" }],
    });
    expect(read?.players).toEqual([{ id: "p1", name: "Аня", rating: 4.5 }]);
    expect(read?.messages).toEqual([{ id: "m1", name: "Аня", text: "привет" }]);
  });

  it("a reply that is not a list gives no rooms", () => {
    expect(readRooms({ key: "a", players: [] })).toEqual([]);
  });

});
