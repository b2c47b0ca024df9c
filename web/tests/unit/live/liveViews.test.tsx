import type { ComponentChildren } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { RoomInvites } from "../../../src/main/invites/roomInvites";
import { refusalTexts } from "../../../src/main/invites/roomInvitesState";
import { LobbySlotsContext } from "../../../src/main/lobby/slots";
import { lobbySlots } from "../../../src/main/shell/lobbySlots";
import { RoomChat } from "../../../src/pilot/chat/roomChat";
import { defaultLiveFilters } from "../../../src/pilot/feed/liveFeedRules";
import { LiveRoomsFeed, type FeedInterest, type LiveRoomsFeedProps } from "../../../src/pilot/feed/liveRoomsFeed";
import { RoomCodeDialog } from "../../../src/pilot/invites/roomCodeDialog";
import type { LiveRoom } from "../../../src/pilot/session/records";
import { RoomVotes } from "../../../src/pilot/votes/roomVotes";
import { mount as mountView, stubModalDialogs, unmountAll } from "../mountedViews";

const mount = (view: ComponentChildren) => mountView(<LobbySlotsContext.Provider value={lobbySlots}>{view}</LobbySlotsContext.Provider>);

beforeAll(stubModalDialogs);

afterEach(() => {
  unmountAll();
  document.body.innerHTML = "";
  localStorage.clear();
});

function room(key: string, fields: Partial<LiveRoom> = {}): LiveRoom {
  return {
    key,
    title: `Комната ${key}`,
    description: "",
    tags: [],
    purposes: [],
    capacity: 4,
    players: [{ id: `${key}-p1`, name: "Аня", rating: 4.5, reviews: 2 }],
    creator: `${key}-p1`,
    open: true,
    direct: false,
    votes: {},
    messages: [],
    ...fields,
  };
}

const buttons = (host: HTMLElement) => [...host.querySelectorAll("button")].map((b) => b.textContent?.trim() ?? "");
const typeInto = (input: HTMLInputElement, value: string) =>
  act(() => {
    input.value = value;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });

function feed(props: Partial<LiveRoomsFeedProps> = {}) {
  const join = vi.fn();
  const host = mount(
    <LiveRoomsFeed
      rooms={[room("a"), room("b"), room("c")]}
      total={3}
      filters={defaultLiveFilters}
      setFilters={() => {}}
      table={false}
      join={join}
      paused={false}
      browsing={false}
      editProfile={() => {}}
      {...props}
    />,
  );
  return { host, join };
}

describe("live rooms feed", () => {
  it.each([
    { name: "outside a call", browsing: false, extra: true, button: "Подключиться" },
    { name: "browsing during a call", browsing: true, extra: false, button: "Сменить комнату" },
  ])("$name", ({ browsing, extra, button }) => {
    const { host } = feed({ browsing, currentKey: browsing ? "a" : undefined });
    const labels = buttons(host);
    expect(labels.includes("Войти по коду")).toBe(extra);
    expect(labels.includes("Создать комнату")).toBe(extra);
    expect(host.querySelector("article.room:not(.preview) .join")?.textContent).toBe(button);
    const titles = [...host.querySelectorAll(".room .intro h3")].map((h) => h.textContent);
    expect(titles.includes("Комната a")).toBe(!browsing);
  });

  it("the table lists the service page with its page count, and no interest tabs", () => {
    const interest = vi.fn(
      ({ rooms }: { rooms: readonly LiveRoom[] }): FeedInterest => ({
        tabs: <div class="interestTabs">tabs</div>,
        notice: null,
        list: [...rooms],
        label: () => undefined,
        reason: new Map(),
        enabled: false,
      }),
    );
    const cards = feed({ useInterest: interest });
    expect(cards.host.querySelector(".interestTabs")).not.toBeNull();
    const table = feed({ useInterest: interest, table: true, total: 101, filters: { ...defaultLiveFilters, page: 1 } });
    expect(table.host.querySelector(".interestTabs")).toBeNull();
    expect(table.host.querySelector(".listings footer")?.textContent).toContain("2 / 3");
    expect(table.host.querySelectorAll("tbody tr")).toHaveLength(3);
    expect(interest.mock.calls.at(-1)?.[0]).toMatchObject({ table: true, example: false });
  });

  it("a row joins with its key", () => {
    const { host, join } = feed({ table: true });
    act(() => host.querySelector<HTMLButtonElement>("tbody tr:nth-child(2) .rowActions .gold")?.click());
    expect(join).toHaveBeenCalledWith({ key: "b" });
  });

  it("a room whose tags lack the chosen game is not shown, even when the service sent it", () => {
    const { host } = feed({ rooms: [room("a", { tags: [730] }), room("b", { tags: [570] })], filters: { ...defaultLiveFilters, game: 730 }, table: true });
    expect([...host.querySelectorAll("tbody b")].map((b) => b.textContent)).toEqual(["Комната a"]);
  });

  it("the empty card while browsing with a game filter", () => {
    const setFilters = vi.fn();
    const { host } = feed({ rooms: [], browsing: true, filters: { ...defaultLiveFilters, game: 730, page: 0 }, setFilters });
    const card = host.querySelector(".room.empty");
    expect(card?.querySelector("h3")?.textContent).toBe("По этой игре мест пока нет");
    expect(card?.textContent).toContain("Вы остаётесь в звонке.");
    act(() => [...(card?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Все игры")?.click());
    expect(setFilters).toHaveBeenCalledWith(defaultLiveFilters);
  });

  it("a room code typed in lower case joins in upper case and closes the dialog", () => {
    const { host, join } = feed();
    act(() => [...host.querySelectorAll("button")].find((b) => b.textContent === "Войти по коду")?.click());
    const input = host.querySelector<HTMLInputElement>(".invitePanel input");
    expect(input).not.toBeNull();
    typeInto(input!, "abcd efgh jkmn");
    act(() => host.querySelector<HTMLFormElement>(".invitePanel")?.requestSubmit());
    expect(join).toHaveBeenCalledWith({ roomCode: "ABCDEFGHJKMN" });
    expect(host.querySelector(".invitePanel")).toBeNull();
  });
});

describe("room code dialog", () => {
  it.each([
    { name: "a valid code", typed: "  ABCD-EFGH-JKMN  ", enabled: true },
    { name: "a code with O", typed: "ABCD-EFGH-JKMO", enabled: false },
    { name: "13 symbols", typed: "ABCDEFGHJKMNP", enabled: false },
  ])("$name", ({ typed, enabled }) => {
    const join = vi.fn();
    const host = mount(<RoomCodeDialog join={join} close={() => {}} />);
    const input = host.querySelector<HTMLInputElement>("input")!;
    expect(input.maxLength).toBe(24);
    typeInto(input, typed);
    const submit = host.querySelector<HTMLButtonElement>(".invitePanel button[type=submit]")!;
    expect(submit.disabled).toBe(!enabled);
    act(() => host.querySelector<HTMLFormElement>(".invitePanel")?.requestSubmit());
    expect(join).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });
});

describe("room chat", () => {
  async function submitChat(host: HTMLElement, text: string) {
    typeInto(host.querySelector<HTMLInputElement>(".chat input")!, text);
    await act(async () => {
      host.querySelector<HTMLFormElement>(".chat form")?.requestSubmit();
    });
  }

  it("a blocked link arrives at the service as the blocked text", async () => {
    const say = vi.fn(async () => true);
    const host = mount(<RoomChat messages={[]} say={say} />);
    await submitChat(host, "заходи на evil-site.example/free");
    expect(say).toHaveBeenCalledWith("Ссылка заблокирована");
    expect(host.querySelector<HTMLInputElement>(".chat input")?.value).toBe("");
  });

  it("a failed say keeps the text; a blank one is not sent", async () => {
    const say = vi.fn(async () => false);
    const host = mount(<RoomChat messages={[]} say={say} />);
    await submitChat(host, "   ");
    expect(say).not.toHaveBeenCalled();
    await submitChat(host, "привет всем");
    expect(say).toHaveBeenCalledWith("привет всем");
    expect(host.querySelector<HTMLInputElement>(".chat input")?.value).toBe("привет всем");
  });

  it("shows names and texts as text, a received blocked link as the blocked text", () => {
    const host = mount(
      <RoomChat
        messages={[
          { id: "1", name: "<b>Макс</b>", text: "<img src=x onerror=alert(1)>" },
          { id: "2", name: "Аня", text: "evil-site.example/x" },
        ]}
        say={async () => true}
      />,
    );
    const lines = [...host.querySelectorAll(".log p")];
    expect(lines[0].querySelector("b")?.textContent).toBe("<b>Макс</b>");
    expect(host.querySelector(".log img")).toBeNull();
    expect(lines[1].textContent).toBe("Аня Ссылка заблокирована");
  });
});

describe("room votes", () => {
  const CS2 = 730;
  const players = [
    { id: "u1", name: "Аня" },
    { id: "u2", name: "Макс" },
  ];

  it.each<{ name: string; votes: Record<string, number>; players: typeof players; heading: string }>([
    { name: "two of two for one game", votes: { u1: CS2, u2: CS2 }, players, heading: "Все выбрали Counter-Strike 2" },
    { name: "one of one", votes: { u1: CS2 }, players: players.slice(0, 1), heading: "Игры на вечер" },
  ])("heading: $name", ({ votes, players: list, heading }) => {
    const host = mount(<RoomVotes room={room("v", { votes, players: list })} uid="u1" act={async () => true} likes={[]} />);
    expect(host.querySelector(".votes h4")?.textContent).toBe(heading);
  });

  it("the own vote's row is chosen and the vote button stays disabled on it", () => {
    const act_ = vi.fn(async () => true);
    const host = mount(<RoomVotes room={room("v", { votes: { u1: CS2 }, players, tags: [570] })} uid="u1" act={act_} likes={[]} />);
    const rows = [...host.querySelectorAll(".gameRow")];
    expect(rows[0].textContent).toContain("Dota 2");
    const chosen = host.querySelector(".gameRow.chosen");
    expect(chosen?.textContent).toContain("Counter-Strike 2");
    const submit = host.querySelector<HTMLButtonElement>(".submitVote")!;
    expect(submit.textContent).toBe("Изменить голос");
    expect(submit.disabled).toBe(true);
    act(() => chosen?.querySelector<HTMLInputElement>("input")?.click());
    expect(submit.disabled).toBe(true);
    act(() => rows[0].querySelector<HTMLInputElement>("input")?.click());
    expect(submit.disabled).toBe(false);
    act(() => submit.click());
    expect(act_).toHaveBeenCalledWith("vote", { game: 570 });
  });

  it.each<{ name: string; players: typeof players; recipients: string[] | null }>([
    { name: "another player is a recipient, the user is not", players, recipients: ["Макс"] },
    { name: "alone in the room: no gift button", players: players.slice(0, 1), recipients: null },
  ])("gifting: $name", ({ players: list, recipients }) => {
    const host = mount(<RoomVotes room={room("v", { players: list, tags: [570] })} uid="u1" act={async () => true} likes={[]} />);
    const gift = host.querySelector<HTMLButtonElement>(".votes .giftLink");
    if (recipients === null) {
      expect(gift).toBeNull();
      return;
    }
    act(() => gift?.click());
    const picker = document.querySelector("dialog[open]")!;
    expect(picker.querySelector<HTMLSelectElement>("select")?.value).toBe("570");
    act(() => [...picker.querySelectorAll("button")].find((b) => b.textContent === "Выбрать получателя")?.click());
    const recipient = document.querySelector<HTMLSelectElement>("dialog[open] select");
    expect([...(recipient?.options ?? [])].map((option) => option.textContent)).toEqual(recipients);
  });
});

describe("room invites", () => {
  it.each([
    { name: "friends panel", button: "Добавить друзей" },
    { name: "code panel", button: "Добавить по коду" },
  ])("the demo shows the demo text in the $name", ({ button }) => {
    const host = mount(<RoomInvites editProfile={() => {}} />);
    act(() => [...host.querySelectorAll<HTMLButtonElement>(".inviteActions button")].find((b) => b.textContent === button)?.click());
    expect(host.querySelector(".invitePanel")?.textContent).toBe(refusalTexts.demo);
  });

  it("a code panel issues at once and shows the formatted code", async () => {
    const issue = vi.fn(async () => "ABCDEFGHJKMN");
    const host = mount(<RoomInvites editProfile={() => {}} issue={issue} />);
    await act(async () => [...host.querySelectorAll<HTMLButtonElement>(".inviteActions button")].find((b) => b.textContent === "Добавить по коду")?.click());
    expect(host.querySelector(".roomCode")?.textContent).toBe("ABCD-EFGH-JKMN");
    expect(buttons(host)).toContain("Создать новый код");
    expect(issue).toHaveBeenCalledTimes(1);
  });
});
