import { describe, expect, it, vi } from "vitest";
import {
  FRIENDS_STEP,
  inviteFriends,
  inviteRefusal,
  matchFriends,
  refusalTexts,
  RoomInvites,
  type InviteDeps,
  type InviteFriend,
} from "../../../src/main/invites/roomInvitesState";
import { PageError, ServiceError } from "../../../src/main/service/serviceErrors";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const friends: InviteFriend[] = [
  { id: "76561198000000001", name: "Misha" },
  { id: "76561198000000002", name: "ANYA_k" },
  { id: "76561198012345678", name: "Борис" },
];

function harness(overrides: Partial<InviteDeps> = {}) {
  const copied: string[] = [];
  const chats: string[] = [];
  const deps: InviteDeps = {
    copy: async (text) => {
      copied.push(text);
    },
    loadFriends: async () => friends,
    openChat: async (id) => {
      chats.push(id);
    },
    translate: (text) => text,
    changed: () => {},
    ...overrides,
  };
  const invites = new RoomInvites(deps);
  return { invites, copied, chats };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("refusals", () => {
  const issue = async () => "ABCDEFGHJKMN";
  it.each([
    { name: "demo without an issue operation", rights: { allowed: true, full: false }, refusal: "demo", text: refusalTexts.demo },
    { name: "not allowed", rights: { issue, allowed: false, full: false }, refusal: "notAllowed", text: refusalTexts.notAllowed },
    { name: "full", rights: { issue, allowed: true, full: true }, refusal: "full", text: refusalTexts.full },
    { name: "not allowed wins over full", rights: { issue, allowed: false, full: true }, refusal: "notAllowed", text: refusalTexts.notAllowed },
    { name: "may issue", rights: { issue, allowed: true, full: false }, refusal: undefined, text: undefined },
  ])("$name", ({ rights, refusal, text }) => {
    const found = inviteRefusal(rights);
    expect(found).toBe(refusal);
    expect(found && refusalTexts[found]).toBe(text);
  });

  it("the three texts are the dialog's own", () => {
    expect(refusalTexts).toEqual({
      demo: "Это демо. Для приглашения войдите в «Живые комнаты» и начните звонок в группе или лобби.",
      notAllowed: "Попросите администратора группы или хоста создать приглашение.",
      full: "В комнате нет свободных мест.",
    });
  });
});

describe("friend search", () => {
  it.each([
    { name: "part of a SteamID", search: "12345", found: ["Борис"] },
    { name: "a name in another case", search: "anya", found: ["ANYA_k"] },
    { name: "spaces around", search: "  misha ", found: ["Misha"] },
    { name: "the shared id prefix", search: "7656119800000000", found: ["Misha", "ANYA_k"] },
    { name: "nothing", search: "zz", found: [] },
    { name: "empty shows all", search: "", found: ["Misha", "ANYA_k", "Борис"] },
  ])("$name", ({ search, found }) => {
    expect(matchFriends(friends, search).map((f) => f.name)).toEqual(found);
  });

  it("entries without a 17-digit id are left out", () => {
    expect(
      inviteFriends([{ id: "7656119800000000", name: "short" }, { id: 7_656_119_800, name: "a number" }, { id: "76561198000000009", name: "ok" }, null]),
    ).toEqual([{ id: "76561198000000009", name: "ok" }]);
    expect(inviteFriends("hidden")).toBe("hidden");
    expect(inviteFriends("error")).toBe("error");
  });

  it(`${FRIENDS_STEP} show first, "Показать ещё" adds ${FRIENDS_STEP}, a new search goes back`, () => {
    const { invites } = harness();
    invites.showMore();
    expect(invites.state.limit).toBe(2 * FRIENDS_STEP);
    invites.setSearch("a");
    expect(invites.state.limit).toBe(FRIENDS_STEP);
  });
});

describe("issuing", () => {
  it("two openings issue one code; a new code issues another", async () => {
    let n = 0;
    const issue = vi.fn(async () => `CODE${++n}AAAAAAA`);
    const { invites } = harness();
    invites.configure({ issue, allowed: true, full: false }, "");
    invites.openCode();
    invites.openCode();
    await flush();
    invites.openCode();
    await flush();
    expect(issue).toHaveBeenCalledTimes(1);
    expect(invites.state.code).toBe("CODE1AAAAAAA");
    await invites.issue();
    expect(issue).toHaveBeenCalledTimes(2);
    expect(invites.state.code).toBe("CODE2AAAAAAA");
  });

  it("closing while issuing drops the result and the next opening starts clean", async () => {
    const pending = deferred<string>();
    const issue = vi.fn(() => pending.promise);
    const { invites } = harness();
    invites.configure({ issue, allowed: true, full: false }, "");
    invites.openCode();
    expect(invites.state.busy).toBe(true);
    invites.close();
    pending.resolve("LATECODEAAAA");
    await flush();
    expect(invites.state).toMatchObject({ panel: "none", code: undefined, busy: false, status: "" });
    issue.mockImplementation(async () => "NEWCODEAAAAA");
    invites.openCode();
    await flush();
    expect(invites.state).toMatchObject({ panel: "code", code: "NEWCODEAAAAA", busy: false });
  });

  it.each([
    { name: "the service's refusal shows its message", failure: new ServiceError("gone"), status: "Ваше участие в комнате завершено." },
    { name: "a refusal with a code the pages do not know", failure: new ServiceError("later"), status: "Нет связи с сервером. Повторите попытку." },
    { name: "a connection that failed", failure: new TypeError("Failed to fetch"), status: "Не удалось отправить запрос." },
    { name: "a page error that is no refusal", failure: new PageError("Лимит хранения исчерпан."), status: "Не удалось отправить запрос." },
    { name: "something thrown that is no error", failure: "broken", status: "Не удалось отправить запрос." },
  ])("a failed issue: $name", async ({ failure, status }) => {
    const { invites } = harness();
    invites.configure({ issue: async () => Promise.reject(failure), allowed: true, full: false }, "");
    invites.openCode();
    await flush();
    expect(invites.state).toMatchObject({ status, busy: false, code: undefined });
  });

  it("no code is issued where the dialog refuses", async () => {
    const issue = vi.fn(async () => "ABCDEFGHJKMN");
    const { invites } = harness();
    invites.configure({ issue, allowed: true, full: true }, "");
    invites.openCode();
    await flush();
    expect(issue).not.toHaveBeenCalled();
  });
});

describe("inviting a friend", () => {
  const rights = { issue: async () => "ABCDEFGHJKMN", allowed: true, full: false };

  it("copies the invitation, opens Steam's chat and says so", async () => {
    const { invites, copied, chats } = harness();
    invites.configure(rights, "id/me");
    invites.openFriends();
    await flush();
    expect(invites.state.friends).toEqual(friends);
    await invites.issue(friends[2]);
    expect(copied).toEqual(["Присоединяйся к звонку MORVAST! Живые комнаты → Войти по коду · ABCD-EFGH-JKMN"]);
    expect(chats).toEqual(["76561198012345678"]);
    expect(invites.state.status).toBe("Приглашение скопировано. Вставьте его в чат Steam и отправьте. · Борис");
  });

  it("clipboard refused stops before Steam's chat", async () => {
    const { invites, chats } = harness({ copy: async () => Promise.reject(new Error("denied")) });
    invites.configure(rights, "id/me");
    invites.openFriends();
    await invites.issue(friends[0]);
    expect(chats).toEqual([]);
    expect(invites.state.status).toBe("Скопируйте код вручную и отправьте другу.");
  });

  it("a chat that cannot open asks to open it by hand", async () => {
    const { invites } = harness({ openChat: async () => Promise.reject(new Error("no steam")) });
    invites.configure(rights, "id/me");
    invites.openFriends();
    await invites.issue(friends[0]);
    expect(invites.state.status).toBe("Приглашение скопировано. Откройте чат Steam вручную.");
  });

  it.each([
    { name: "a failed fetch", load: async () => Promise.reject(new Error("x")), list: "error" },
    { name: "a hidden list", load: async () => "hidden", list: "hidden" },
  ])("$name", async ({ load, list }) => {
    const { invites } = harness({ loadFriends: load });
    invites.configure(rights, "id/me");
    invites.openFriends();
    await flush();
    expect(invites.state.friends).toBe(list);
  });

  it("a list that arrives after closing is dropped; retry fetches again", async () => {
    const first = deferred<unknown>();
    const load = vi.fn(() => first.promise);
    const { invites } = harness({ loadFriends: load });
    invites.configure(rights, "id/me");
    invites.openFriends();
    invites.close();
    first.resolve(friends);
    await flush();
    expect(invites.state.friends).toBe("unloaded");
    load.mockImplementation(async () => friends);
    invites.openFriends();
    invites.retry();
    await flush();
    expect(load).toHaveBeenCalledTimes(3);
    expect(invites.state.friends).toEqual(friends);
  });

  it("without a Steam path nothing is fetched", async () => {
    const load = vi.fn(async () => friends);
    const { invites } = harness({ loadFriends: load });
    invites.configure(rights, "");
    invites.openFriends();
    await flush();
    expect(load).not.toHaveBeenCalled();
  });

  it("copying the code alone, and the refusal to copy", async () => {
    let refuse = false;
    const copied: string[] = [];
    const { invites } = harness({
      copy: async (text) => {
        if (refuse) throw new Error("denied");
        copied.push(text);
      },
    });
    invites.configure(rights, "");
    invites.openCode();
    await flush();
    await invites.copyCode();
    expect(copied).toEqual(["ABCD-EFGH-JKMN"]);
    expect(invites.state.status).toBe("Код скопирован");
    refuse = true;
    await invites.copyCode();
    expect(invites.state.status).toBe("Скопируйте код вручную и отправьте другу.");
  });
});
