import { afterEach, describe, expect, it } from "vitest";
import { writePreference } from "../../src/main/preferences";
import { personas } from "../../src/main/catalogue/personas";
import {
  CHECK_ROOM_FORM,
  SPOT_TAKEN,
  createDemoRoomDirectory,
  directCallRoom,
  groupChannelRoom,
  shownRoom,
  type RoomFormRecord,
} from "../../src/main/lobby/demoRoomDirectory";
import { shownRooms } from "../../src/main/lobby/feedRules";
import { defaultRoomFilters, roomMatches, type RoomFilters } from "../../src/main/lobby/rooms";

const REPO = 3241660;
const LETHAL = 1966720;
const TERRARIA = 105600;

const form = (changes: Partial<RoomFormRecord> = {}): RoomFormRecord => ({
  title: "Вечер в кооперативе",
  description: "",
  purposes: [],
  tags: [],
  capacity: 4,
  ...changes,
});

const keysUnder = (filters: Partial<RoomFilters>) =>
  createDemoRoomDirectory()
    .list()
    .filter((room) => roomMatches(room, { ...defaultRoomFilters, ...filters }))
    .map((room) => room.key);

describe("room filters", () => {
  it.each([
    { name: "defaults list all seven", filters: {}, keys: ["horror", "duo", "chill", "party", "dig", "full", "talk"] },
    { name: "capacity 4", filters: { capacity: 4 }, keys: ["horror", "dig", "full"] },
    { name: "purpose meet", filters: { purpose: "meet" as const }, keys: ["chill", "talk"] },
    { name: "game Terraria", filters: { game: TERRARIA }, keys: ["dig"] },
    { name: "ages 25 to 99 drop Katya and Anya", filters: { min: 25 }, keys: ["party", "talk"] },
    { name: "ages 18 to 24 drop everyone older", filters: { max: 24 }, keys: ["duo"] },
    { name: "age bounds are inclusive", filters: { min: 21, max: 28 }, keys: ["horror", "duo", "chill", "party", "dig", "full", "talk"] },
  ])("$name", ({ filters, keys }) => {
    expect(keysUnder(filters)).toEqual(keys);
  });

  it.each([
    { name: "closed", change: { open: false } },
    { name: "full", change: { capacity: 2 } },
    { name: "empty", change: { players: [] } },
  ])("a $name room is never listed", ({ change }) => {
    const room = { ...createDemoRoomDirectory().list()[0], ...change };
    expect(roomMatches(room, defaultRoomFilters)).toBe(false);
  });
});

describe("demo room directory", () => {
  it("joining horror seats Ilya with the user and brings the four votes", () => {
    const directory = createDemoRoomDirectory();
    const joined = directory.join("horror");
    if (!joined.ok) throw new Error("join failed");
    expect(joined.value.room.players.map((p) => p.id)).toEqual(["anya", "max", "ilya", "lera"]);
    expect(joined.value.room.creator).toBe("anya");
    expect(joined.value.votes).toEqual({ anya: LETHAL, max: REPO, ilya: LETHAL, lera: REPO });
    expect(directory.list().map((room) => room.key)).not.toContain("horror");
    directory.leave();
    expect(directory.list().map((room) => room.key)).toContain("horror");
  });

  it.each([
    { name: "duo fills both seats", key: "duo", players: ["katya", "lera"] },
    { name: "full fills its last seat", key: "full", players: ["ilya", "anya", "max", "lera"] },
  ])("$name, without votes", ({ key, players }) => {
    const joined = createDemoRoomDirectory().join(key);
    if (!joined.ok) throw new Error("join failed");
    expect(joined.value.room.players.map((p) => p.id)).toEqual(players);
    expect(joined.value.votes).toEqual({});
  });

  it.each([
    { name: "another directory room", first: (d: ReturnType<typeof createDemoRoomDirectory>) => d.join("duo") },
    { name: "an own room", first: (d: ReturnType<typeof createDemoRoomDirectory>) => d.create(form()) },
  ])("a join while $name is active fails with the taken message", ({ first }) => {
    const directory = createDemoRoomDirectory();
    expect(first(directory).ok).toBe(true);
    expect(directory.join("talk")).toEqual({ ok: false, message: SPOT_TAKEN });
  });

  it("a join of an unknown key fails", () => {
    expect(createDemoRoomDirectory().join("nowhere")).toEqual({ ok: false, message: SPOT_TAKEN });
  });

  it.each([
    { name: "title of spaces", changes: { title: "   " } },
    { name: "capacity 9", changes: { capacity: 9 } },
    { name: "capacity 1", changes: { capacity: 1 } },
    { name: "fractional capacity", changes: { capacity: 3.5 } },
  ])("create refuses a $name", ({ changes }) => {
    const directory = createDemoRoomDirectory();
    expect(directory.create(form(changes))).toEqual({ ok: false, message: CHECK_ROOM_FORM });
    expect(directory.activeKey()).toBeUndefined();
  });

  it("create builds the own room from the trimmed form", () => {
    const directory = createDemoRoomDirectory();
    const made = directory.create(form({ title: "  Ночь  ", description: " Кто с нами? ", tags: [TERRARIA], purposes: ["meet"], capacity: 3 }));
    if (!made.ok) throw new Error("create failed");
    expect(made.value.room).toMatchObject({
      key: "own",
      creator: "lera",
      title: "Ночь",
      description: "Кто с нами?",
      capacity: 3,
      tags: [TERRARIA],
      purposes: ["meet"],
      open: true,
    });
    expect(made.value.room.players).toEqual([personas.lera]);
    expect(directory.create(form())).toEqual({ ok: false, message: CHECK_ROOM_FORM });
  });

  it("an own room made twice is a new call each time", () => {
    const directory = createDemoRoomDirectory();
    const first = directory.create(form());
    directory.leave();
    const second = directory.create(form());
    if (!first.ok || !second.ok) throw new Error("create failed");
    expect(second.value.room.key).toBe(first.value.room.key);
    expect(second.value.id).not.toBe(first.value.id);
  });

  it("list builds fresh rooms, so a change to a joined room never reaches it", () => {
    const directory = createDemoRoomDirectory();
    const first = directory.list()[0];
    (first.players as unknown[]).length = 0;
    expect(directory.list()[0].players).toHaveLength(2);
  });

  describe("vote", () => {
    const directory = createDemoRoomDirectory();
    const joined = directory.join("horror");
    if (!joined.ok) throw new Error("join failed");
    const call = joined.value;
    it.each([
      { name: "a seated player for a shared game", player: "lera", game: LETHAL, lera: LETHAL },
      { name: "a player who is not in the room", player: "sasha", game: LETHAL, lera: REPO },
      { name: "a game one player lacks (Raft)", player: "lera", game: 648800, lera: REPO },
      { name: "a game outside the catalogue", player: "lera", game: 9, lera: REPO },
    ])("$name", ({ player, game, lera }) => {
      const votes = directory.vote(call, player, game);
      expect(votes.lera).toBe(lera);
      expect(Object.keys(votes).sort()).toEqual(["anya", "ilya", "lera", "max"]);
    });
  });

  it("the feed puts an own room first and filters it like the others", () => {
    const directory = createDemoRoomDirectory();
    const made = directory.create(form({ capacity: 4 }));
    if (!made.ok) throw new Error("create failed");
    expect(shownRooms(made.value.room, directory.list(), defaultRoomFilters)[0].key).toBe("own");
    expect(shownRooms(made.value.room, directory.list(), { ...defaultRoomFilters, capacity: 2 }).map((r) => r.key)).toEqual([
      "duo",
      "talk",
    ]);
  });

  it("a group channel with closed recruiting is never shown", () => {
    const group = groupChannelRoom({ key: "night", title: "Ночные", channel: ["anya", "max"] });
    expect(shownRooms(group.room, [], defaultRoomFilters)).toEqual([]);
    expect(shownRooms({ ...group.room, open: true }, [], defaultRoomFilters).map((r) => r.key)).toEqual(["group-night"]);
  });
});

describe("group channels and direct calls", () => {
  it.each([
    { name: "two personas", channel: ["anya", "max"] as const, creator: "anya", capacity: 4 },
    { name: "no persona", channel: [] as const, creator: "lera", capacity: 4 },
    { name: "three personas", channel: ["anya", "max", "ilya"] as const, creator: "anya", capacity: 5 },
  ])("a channel with $name", ({ channel, creator, capacity }) => {
    const call = groupChannelRoom({ key: "g", title: "Группа", channel });
    expect(call.room).toMatchObject({ key: "group-g", creator, capacity, open: false, tags: [] });
    expect(call.room.players.map((p) => p.id)).toEqual([...channel, "lera"]);
  });

  it("a direct call holds the user and the persona", () => {
    const call = directCallRoom("katya");
    expect(call.room).toMatchObject({ key: "direct-katya", creator: "lera", title: "Катя", capacity: 2, open: false });
    expect(call.room.description).toBe("Личный звонок · Демо");
    expect(call.room.players.map((p) => p.id)).toEqual(["lera", "katya"]);
  });
});

describe("rooms as shown", () => {
  afterEach(() => writePreference("language", "ru"));

  const horror = () => {
    const joined = createDemoRoomDirectory().join("horror");
    if (!joined.ok) throw new Error("horror is open to join");
    return joined.value.room;
  };
  it.each([
    {
      name: "a directory room",
      room: horror,
      kept: ["Хорроры на вечер", "Ищем ещё двоих, чтобы вместе пугаться"],
      english: ["Horror night", "Looking for two more to share the scares"],
    },
    {
      name: "a group channel",
      room: () => groupChannelRoom({ key: "night", title: "Ночная смена", channel: ["anya"] }).room,
      kept: ["Ночная смена", "Голосовой канал"],
      english: ["Night shift", "Voice channel"],
    },
    { name: "a direct call", room: () => directCallRoom("katya").room, kept: ["Катя", "Личный звонок · Демо"], english: ["Katya", "Private call · Demo"] },
  ])("$name keeps its Russian texts and shows them in the current language", ({ room, kept, english }) => {
    const made = room();
    expect([made.title, made.description]).toEqual(kept);
    expect([shownRoom(made).title, shownRoom(made).description]).toEqual(kept);
    writePreference("language", "en");
    expect([shownRoom(made).title, shownRoom(made).description]).toEqual(english);
  });

  it("an own room shows the user's words as typed, even where they match a built-in text", () => {
    const made = createDemoRoomDirectory().create({ title: "Хорроры на вечер", description: "Голосовой канал", purposes: [], tags: [], capacity: 4 });
    writePreference("language", "en");
    expect(made.ok && shownRoom(made.value.room)).toMatchObject({ title: "Хорроры на вечер", description: "Голосовой канал" });
  });
});
