import { describe, expect, it } from "vitest";
import { interestNotices, interestView, noticeLayout, recentInForce, type InterestState } from "../../../src/main/steam/interest";
import { englishText } from "../../../src/main/i18n/table";

const rooms = [
  { key: "horror", tags: [3241660, 1966720] },
  { key: "farm", tags: [413150] },
  { key: "dig", tags: [105600, 548430] },
  { key: "rust", tags: [252490] },
];

describe("recentInForce", () => {
  const fetched = { path: "id/lera", attempt: 1, data: [570] };
  it.each([
    ["the example without a link: the first three demo games", true, "", undefined, 0, [3241660, 1966720, 570]],
    ["no link and no example", false, "", undefined, 0, "unlinked"],
    ["a link whose answer is current", false, "id/lera", fetched, 1, [570]],
    ["the example does not stand in for a link", true, "id/lera", fetched, 1, [570]],
    ["an answer for another path", false, "id/max", fetched, 1, "loading"],
    ["an answer for an earlier attempt", false, "id/lera", fetched, 2, "loading"],
    ["no answer yet", false, "id/lera", undefined, 0, "loading"],
  ])("%s", (_, example, path, record, attempt, expected) => {
    expect(recentInForce(example, path, record, attempt)).toEqual(expected);
  });
});

describe("interestView", () => {
  it("shows every room in order with no notice while the tab is off", () => {
    const view = interestView(rooms, false, "error", []);
    expect(view.list).toEqual(rooms);
    expect(view.notice).toBeUndefined();
    expect(view.label(rooms[0])).toBeUndefined();
  });

  it("ranks the matches, maps reasons and labels recent games over favourites", () => {
    const view = interestView(rooms, true, [1966720, 570, 730], [413150, 3241660]);
    expect(view.list.map((r) => r.key)).toEqual(["horror", "farm"]);
    expect([...view.reason]).toEqual([
      ["horror", [1966720]],
      ["farm", [413150]],
    ]);
    expect(view.list.map(view.label)).toEqual(["Вы недавно играли", "В ваших предпочтениях"]);
    expect(view.label(rooms[3])).toBeUndefined();
    expect(view.notice).toBeUndefined();
  });

  it.each<[string, Parameters<typeof interestView>[2], number[], typeof rooms, InterestState | undefined]>([
    ["a state word is the notice and hides every room", "private", [105600], rooms, "private"],
    ["no recent games and no favourites", [], [], rooms, "noHistory"],
    ["no history even without rooms", [], [], [], "noHistory"],
    ["games but no matching room", [570], [], rooms, "noMatch"],
    ["no rooms at all is no mismatch", [570], [], [], undefined],
    ["favourites alone can match", [], [252490], rooms, undefined],
  ])("%s", (_, recent, likes, given, notice) => {
    const view = interestView(given, true, recent, likes);
    expect(view.notice).toBe(notice);
    if (!Array.isArray(recent)) expect(view.list).toEqual([]);
  });
});

describe("noticeLayout", () => {
  const gold = (kind: string) => ({ kind, gold: true });
  const plain = (kind: string) => ({ kind, gold: false });
  it.each<[InterestState, boolean, string, object[]]>([
    ["private", true, "lock", [gold("privacy"), plain("retry"), plain("general")]],
    ["hidden", true, "lock", [gold("privacy"), plain("retry"), plain("general")]],
    ["error", true, "gamepad", [gold("retry"), plain("profile"), plain("general")]],
    ["missing", true, "gamepad", [gold("profile"), plain("general")]],
    ["noHistory", true, "gamepad", [gold("profile"), plain("general")]],
    ["noMatch", true, "gamepad", [plain("profile"), plain("general")]],
    ["unlinked", false, "gamepad", [gold("profile"), plain("general")]],
    ["noMatch", false, "gamepad", [gold("profile"), plain("general")]],
  ])("%s with a path: %s", (state, hasPath, icon, buttons) => {
    expect(noticeLayout(state, hasPath)).toEqual({ icon, body: true, buttons });
  });

  it("shows the loading notice's title alone", () => {
    expect(noticeLayout("loading", true)).toEqual({ icon: "gamepad", body: false, buttons: [] });
  });

  it("has an English text for every title and body", () => {
    for (const { title, body } of Object.values(interestNotices)) {
      expect(englishText(title), title).toBeDefined();
      if (body) expect(englishText(body), body).toBeDefined();
    }
  });
});
