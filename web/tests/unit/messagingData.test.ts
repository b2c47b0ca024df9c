import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  allDemoGroups,
  directOrder,
  openingLines,
  readBadges,
  readDialogs,
  readGroupRecords,
  saveGroupRecord,
  writeThread,
} from "../../src/main/messaging/demo/demoData";
import { changeGroupPhoto } from "../../src/main/messaging/demo/demoSocialPage";
import { mergeHistory, nextChecks, readHistory, readThreads, type Post } from "../../src/pilot/social/socialRecords";

const post = (id: number, extra: Partial<Post> = {}): Post => ({
  id,
  sender: "s",
  name: "Макс",
  text: `${id}`,
  photo: "",
  created: 1_000 + id,
  mine: false,
  seen: false,
  ...extra,
});

// The picture database, in memory: key to picture text.
const pictures = new Map<string, string>();
vi.mock("../../src/main/pictures/pictureStore", () => ({
  pictureStore: async (key: string, value?: string) => {
    if (value === undefined) return pictures.get(key) ?? "";
    if (value === "") pictures.delete(key);
    else pictures.set(key, value);
    return value;
  },
}));

beforeEach(() => {
  localStorage.clear();
  pictures.clear();
  vi.restoreAllMocks();
});

describe("history merge", () => {
  it("adds new posts in id order and keeps a seen mark that either copy has", () => {
    const held = [post(1, { seen: true }), post(3)];
    const merged = mergeHistory(held, { posts: [post(2), post(1, { seen: false, text: "edited" })], seen: [], more: false });
    expect(merged.map((p) => [p.id, p.text, p.seen])).toEqual([
      [1, "edited", true],
      [2, "2", false],
      [3, "3", false],
    ]);
  });

  it("marks the reply's seen ids, which only ever turn on", () => {
    const held = [post(1, { mine: true }), post(2, { mine: true, seen: true })];
    const merged = mergeHistory(held, { posts: [], seen: [1, 99], more: false });
    expect(merged.map((p) => p.seen)).toEqual([true, true]);
  });

  it.each([
    ["drops posts at or before the cutoff", 1_002, [3]],
    ["keeps everything without a cutoff", undefined, [1, 2, 3]],
  ])("%s", (_, cutoff, ids) => {
    const merged = mergeHistory([post(1), post(2)], { posts: [post(3)], seen: [], more: false, ...(cutoff === undefined ? {} : { cutoff }) });
    expect(merged.map((p) => p.id)).toEqual(ids);
  });

  it("reads replies by type, skipping wrong entries and ignoring a cutoff that is not a number", () => {
    const reply = readHistory({
      posts: [{ id: 4, text: "ok", created: 5 }, { id: "5", text: "id as text" }, null, { id: 6, text: 7 }],
      seen: [4, "5"],
      cutoff: "100",
      more: "yes",
    });
    expect(reply.posts.map((p) => [p.id, p.text])).toEqual([
      [4, "ok"],
      [6, ""],
    ]);
    expect(reply.seen).toEqual([4]);
    expect(reply.cutoff).toBeUndefined();
    expect(reply.more).toBe(false);
  });

  it("reads thread records by type", () => {
    const threads = readThreads([{ id: 1, group: true, title: "Пати", unread: 3, version: 2, roster: [{ id: "a", name: "A", owner: true }, { id: 5 }] }, { id: "2" }, "x"]);
    expect(threads).toHaveLength(1);
    expect(threads[0]).toMatchObject({ id: 1, group: true, unread: 3, version: "2", roster: [{ id: "a", name: "A", owner: true, admin: false, mine: false }] });
  });
});

describe("checks for own unseen posts", () => {
  const own = (count: number) => Array.from({ length: count }, (_, i) => post(i + 1, { mine: true }));

  it("asks about 100 at a time in turn and starts again after the end", () => {
    const posts = own(250);
    const first = nextChecks(posts, 0);
    expect([first.checks[0], first.checks.length]).toEqual([1, 100]);
    const second = nextChecks(posts, first.cursor);
    expect([second.checks[0], second.checks.length]).toEqual([101, 100]);
    const third = nextChecks(posts, second.cursor);
    expect([third.checks[0], third.checks.length]).toEqual([201, 50]);
    expect(nextChecks(posts, third.cursor).checks[0]).toBe(1);
  });

  it("leaves out posts already seen and others' posts", () => {
    const posts = [post(1, { mine: true, seen: true }), post(2), post(3, { mine: true })];
    expect(nextChecks(posts, 0).checks).toEqual([3]);
  });
});

describe("demo storage", () => {
  it.each([
    ["null", "null"],
    ["an array", "[]"],
    ["unreadable text", "{"],
  ])("reads stored dialogs of %s as empty", (_, text) => {
    localStorage.setItem("morvast.demo.dialogs.v1", text);
    expect(readDialogs().size).toBe(0);
  });

  it("skips a wrong-shaped thread and wrong-shaped messages, and a write changes only its own entry", () => {
    const stored = { anya: "x", max: [{ from: "max", text: 5 }, { from: "max", text: "ok", time: "10:00" }, { from: "nobody", text: "x", time: "1" }] };
    localStorage.setItem("morvast.demo.dialogs.v1", JSON.stringify(stored));
    expect([...readDialogs()]).toEqual([["max", [{ from: "max", text: "ok", time: "10:00" }]]]);
    writeThread("katya", [{ from: "lera", text: "hi", time: "12:00", created: 1 }]);
    const after = JSON.parse(localStorage.getItem("morvast.demo.dialogs.v1") ?? "{}");
    expect(after.anya).toBe("x");
    expect(after.max).toEqual(stored.max);
    expect(Object.keys(after)).toEqual(["anya", "max", "katya"]);
  });

  it("orders the direct list by recency, unwritten personas last in opening order", () => {
    const dialogs = new Map([
      ["katya", []],
      ["night/Общий", []],
      ["max", []],
    ]);
    expect(directOrder(dialogs)).toEqual(["max", "katya", "anya", "ilya", "sasha"]);
  });

  it("lists own groups first with the hash icon, and a stored override keeps a built-in group's icon and messages", () => {
    localStorage.setItem("morvast.demo.groups", JSON.stringify([{ key: "night", title: "Ночь", members: ["lera", "anya"] }, { key: "bad" }, { key: "u1", title: "Моя", members: ["lera"] }]));
    const groups = allDemoGroups();
    expect(groups.map((g) => g.key)).toEqual(["u1", "night", "spooky", "farm", "squad", "mines"]);
    expect(groups[0]).toMatchObject({ icon: "hash", theme: "violet", messages: [], inChannel: [] });
    expect(groups[1]).toMatchObject({ title: "Ночь", icon: "moon", members: ["lera", "anya"] });
    expect(groups[1].messages).toHaveLength(3);
  });

  it("puts a saved record first, replacing the one with its key, and keeps other entries as stored", () => {
    localStorage.setItem("morvast.demo.groups", JSON.stringify(["junk", { key: "a", title: "A", members: ["lera"] }]));
    saveGroupRecord({ key: "a", title: "B", members: ["lera", "max"] });
    expect(JSON.parse(localStorage.getItem("morvast.demo.groups") ?? "[]")).toEqual([{ key: "a", title: "B", members: ["lera", "max"] }, "junk"]);
    expect(readGroupRecords()).toEqual([{ key: "a", title: "B", members: ["lera", "max"] }]);
  });

  it("skips badges that are not picture keys", () => {
    localStorage.setItem("morvast.demo.badges", JSON.stringify({ night: "k1", farm: 7, mines: "" }));
    expect(readBadges()).toEqual({ night: "k1", mines: "" });
  });

  it.each([
    ["the general channel holds the group's messages", { channel: "Общий" as const }, 3],
    ["the meetups channel holds the plan from the first member at 15:00", { channel: "Сборы" as const }, 1],
  ])("%s", (_, { channel }, count) => {
    const lines = openingLines({ group: allDemoGroups().find((g) => g.key === "night")!, channel });
    expect(lines).toHaveLength(count);
    if (channel === "Сборы") expect(lines[0]).toEqual({ from: "anya", text: "Собираемся к восьми. Выберем игру в звонке.", time: "15:00" });
  });
});

describe("demo group photo", () => {
  const BADGES = "morvast.demo.badges";
  const refuseBadgeWrites = () => {
    const write = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === BADGES) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      write.call(this, key, value);
    });
  };

  beforeEach(() => {
    pictures.set("old", "T0xE");
    localStorage.setItem(BADGES, JSON.stringify({ night: "old" }));
  });

  it.each([
    {
      name: "a new photo is stored, pointed at, and the previous one goes",
      photo: "TkVX",
      refused: false,
      badge: (key: string) => key !== "old" && pictures.get(key) === "TkVX",
      kept: ["new"],
    },
    { name: "removing points at nothing and the previous one goes", photo: "", refused: false, badge: (key: string) => key === "", kept: [] },
    {
      name: "a new photo whose badge cannot be written leaves nothing behind and keeps the previous one",
      photo: "TkVX",
      refused: true,
      badge: (key: string) => key === "old",
      kept: ["old"],
    },
    { name: "a removal that cannot be written keeps the previous one", photo: "", refused: true, badge: (key: string) => key === "old", kept: ["old"] },
  ])("$name", async ({ photo, refused, badge, kept }) => {
    if (refused) refuseBadgeWrites();
    const change = changeGroupPhoto("night", photo);
    if (refused) await expect(change).rejects.toThrow(DOMException);
    else await change;
    const key = readBadges().night;
    expect(badge(key)).toBe(true);
    expect([...pictures.keys()].map((stored) => (stored === "old" ? "old" : "new"))).toEqual(kept);
  });
});
