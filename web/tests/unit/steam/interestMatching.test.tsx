import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { steamStoreHost } from "../../../src/main/platform/deploymentSettings";
import { PROFILE_KEY, profileText, defaultProfile } from "../../../src/main/profile/profileRecord";
import { writePreference } from "../../../src/main/preferences";
import { useInterestMatching, type InterestMatching } from "../../../src/main/steam/interestMatching";

const ROOMS = [
  { key: "dota", tags: [570] },
  { key: "farm", tags: [413150] },
  { key: "repo", tags: [3241660] },
];

const profilePage = (...ids: number[]) =>
  `<div class="profile_header"></div><div class="recent_games">${ids
    .map((id) => `<div class="recent_game"><div class="game_name"><a href="https://${steamStoreHost}/app/${id}">g</a></div></div>`)
    .join("")}</div>`;

let host: HTMLElement;
let result: InterestMatching<(typeof ROOMS)[number]>;
let answers: ((page: unknown) => void)[];
let activity: ReturnType<typeof vi.fn>;
const openProfile = vi.fn();
const tabChanged = vi.fn();

function Feed({ table = false, example = true }: { table?: boolean; example?: boolean }) {
  result = useInterestMatching({ rooms: ROOMS, table, example, openProfile, tabChanged });
  return (
    <div>
      {result.tabs}
      {result.notice}
    </div>
  );
}

async function show(props: { table?: boolean; example?: boolean } = {}) {
  await act(async () => render(<Feed {...props} />, host));
}

async function click(text: string) {
  const button = [...host.querySelectorAll("button")].find((b) => b.textContent === text);
  if (!button) throw new Error(`no button ${text} in ${host.textContent}`);
  await act(async () => button.click());
}

function link(steam: string, likes: number[] = []) {
  writePreference(PROFILE_KEY, profileText({ ...defaultProfile(), steam, likes }));
}

async function answer(page: unknown, index = answers.length - 1) {
  await act(async () => {
    answers[index](page);
    await Promise.resolve();
  });
}

beforeEach(() => {
  localStorage.clear();
  answers = [];
  activity = vi.fn(() => new Promise((resolve) => answers.push(resolve)));
  window.morvastDesktop = { activity };
  host = document.createElement("div");
  document.body.append(host);
  openProfile.mockClear();
  tabChanged.mockClear();
});

afterEach(async () => {
  await act(async () => render(null, host));
  host.remove();
  delete window.morvastDesktop;
});

describe("interest matching in the feed", () => {
  it("shows all rooms under the general tab and fetches nothing", async () => {
    link("id/lera");
    await show();
    expect(result.list.map((r) => r.key)).toEqual(["dota", "farm", "repo"]);
    expect(result.enabled).toBe(false);
    expect(activity).not.toHaveBeenCalled();
    expect(host.querySelector(".interestTabs button[aria-pressed=true]")?.textContent).toBe("Общие");
  });

  it("matches on the first three demo games without a Steam link, with no notice asking for one", async () => {
    await show();
    await click("По интересам");
    expect(tabChanged).toHaveBeenCalledTimes(1);
    expect(result.example).toBe(true);
    expect(result.list.map((r) => r.key)).toEqual(["dota", "repo"]);
    expect(result.list.map(result.label)).toEqual(["Вы недавно играли", "Вы недавно играли"]);
    expect(result.notice).toBeNull();
    expect(activity).not.toHaveBeenCalled();
  });

  it("asks for a Steam link when no example stands in", async () => {
    await show({ example: false });
    await click("По интересам");
    expect(host.querySelector(".interestNotice h2")?.textContent).toBe("Добавьте профиль Steam");
    await click("Открыть профиль");
    expect(openProfile).toHaveBeenCalledTimes(1);
  });

  it("checks the profile, then ranks by its recent games and favourites", async () => {
    link("https://steamcommunity.com/id/lera/", [413150]);
    await show();
    await click("По интересам");
    expect(activity).toHaveBeenCalledWith("id/lera");
    expect(host.querySelector(".interestNotice h2")?.textContent).toBe("Проверяем недавние игры…");
    expect(host.querySelectorAll(".interestNotice button")).toHaveLength(0);
    await answer(profilePage(3241660));
    expect(result.list.map((r) => r.key)).toEqual(["repo", "farm"]);
    expect(result.list.map(result.label)).toEqual(["Вы недавно играли", "В ваших предпочтениях"]);
    expect([...result.reason]).toEqual([
      ["repo", [3241660]],
      ["farm", [413150]],
    ]);
  });

  it("retries after an error even for the same path, and ignores the earlier answer", async () => {
    link("id/lera");
    await show();
    await click("По интересам");
    await answer("<html>not a profile</html>");
    expect(host.querySelector(".interestNotice h2")?.textContent).toBe("Не удалось получить игры");
    await click("Повторить");
    expect(activity).toHaveBeenCalledTimes(2);
    await answer(profilePage(570), 0);
    expect(host.querySelector(".interestNotice h2")?.textContent).toBe("Проверяем недавние игры…");
    await answer(profilePage(413150), 1);
    expect(result.list.map((r) => r.key)).toEqual(["farm"]);
  });

  it("offers the privacy settings for a private profile and goes back to general rooms", async () => {
    const steamPrivacy = vi.fn(async () => undefined);
    window.morvastDesktop = { activity, steamPrivacy };
    link("id/lera");
    await show();
    await click("По интересам");
    await answer('<div class="profile_private_info"></div>');
    expect([...host.querySelectorAll(".interestNotice button")].map((b) => [b.textContent, b.className])).toEqual([
      ["Приватность Steam", "gold"],
      ["Повторить", ""],
      ["К общим комнатам", "plain"],
    ]);
    await click("Приватность Steam");
    expect(steamPrivacy).toHaveBeenCalledTimes(1);
    await click("К общим комнатам");
    expect(result.enabled).toBe(false);
    expect(tabChanged).toHaveBeenCalledTimes(2);
    expect(result.list).toHaveLength(3);
  });

  it("turns the tab's effect off in the table view and fetches nothing there", async () => {
    link("id/lera");
    await show();
    await click("По интересам");
    expect(activity).toHaveBeenCalledTimes(1);
    await show({ table: true });
    expect(result.enabled).toBe(false);
    expect(result.list).toHaveLength(3);
    await answer(profilePage(570));
    expect(result.list).toHaveLength(3);
    expect(activity).toHaveBeenCalledTimes(1);
  });
});
