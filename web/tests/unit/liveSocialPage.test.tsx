import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { writePreference } from "../../src/main/preferences";
import { LiveSocialPage } from "../../src/pilot/social/liveSocialPage";
import { stubModalDialogs } from "./mountedViews";

const access = { endpoint: "http://127.0.0.1:1/token", code: "A".repeat(32), name: "Лера" };
const people = Array.from({ length: 10 }, (_, i) => ({ id: `p00000${i}`, name: `Игрок ${i}` }));
const group = {
  id: 7,
  group: true,
  title: "Шестеро",
  names: people.slice(0, 5).map((p) => p.name),
  roster: [{ id: "me", name: "Лера", mine: true, owner: true }, ...people.slice(0, 5).map((p) => ({ ...p, mine: false, owner: false, admin: false }))],
  participants: ["me", ...people.slice(0, 5).map((p) => p.id)],
  unread: 0,
  version: "",
  owner: true,
};

// The thread view watches its lines; nothing here scrolls, so the watch only has to exist.
class NoIntersections {
  observe() {}
  disconnect() {}
}

function serve(replies: Record<string, unknown>) {
  vi.stubGlobal("IntersectionObserver", NoIntersections);
  vi.stubGlobal(
    "fetch",
    vi.fn(async (_url: string, init: RequestInit) => {
      const { action } = JSON.parse(String(init.body)) as { action: string };
      return new Response(JSON.stringify(replies[action] ?? {}), { status: 200 });
    }),
  );
}

async function settle() {
  for (let i = 0; i < 5; i++) await act(() => new Promise((done) => setTimeout(done, 0)));
}

let root: HTMLElement;
beforeEach(() => {
  localStorage.clear();
  writePreference("language", "ru");
  root = document.createElement("div");
  document.body.append(root);
  stubModalDialogs();
});
afterEach(async () => {
  await act(() => render(null, root));
  root.remove();
  vi.unstubAllGlobals();
});

const choices = () => [...document.querySelectorAll<HTMLButtonElement>("dialog .chatPeople button")];

describe("choosing people", () => {
  it.each([
    ["create allows 7", "Создать группу", 7, undefined],
    ["add to a group of 6 allows 2", "Добавить участников", 2, 7],
  ])("%s", async (_, opener, limit, selected) => {
    serve({ directory: { people, joined: true, threads: [group] }, history: { posts: [], seen: [], more: false } });
    await act(() => render(<LiveSocialPage access={access} groups calls={{}} callBusy={false} current={selected ? { group: selected, players: [], open: false, canManage: true } : undefined} />, root));
    await settle();
    const button = [...root.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent?.includes(opener));
    expect(button).toBeDefined();
    await act(() => button!.click());
    const offered = choices();
    expect(offered).toHaveLength(selected ? 5 : 10);
    for (const choice of offered.slice(0, limit + 1)) await act(() => choice.click());
    expect(choices().filter((b) => b.getAttribute("aria-pressed") === "true")).toHaveLength(limit);
    expect(choices().filter((b) => b.disabled)).toHaveLength(offered.length - limit);
  });
});

describe("directory replies", () => {
  it("drops a reply that arrives after a newer one", async () => {
    let release: (value: Response) => void = () => {};
    const older = new Promise<Response>((done) => (release = done));
    let call = 0;
    vi.stubGlobal(
      "fetch",
      vi.fn(async (_url: string, init: RequestInit) => {
        const { action } = JSON.parse(String(init.body)) as { action: string };
        if (action !== "directory") return new Response("{}");
        call += 1;
        if (call === 1) return older;
        return new Response(JSON.stringify({ people, joined: true, threads: [{ ...group, title: "Новое" }] }));
      }),
    );
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      await act(() => render(<LiveSocialPage access={access} groups calls={{}} callBusy={false} />, root));
      await act(() => {
        vi.advanceTimersByTime(5_000);
      });
      await settle();
      expect(root.textContent).toContain("Новое");
      release(new Response(JSON.stringify({ people, joined: true, threads: [{ ...group, title: "Старое" }] })));
      await settle();
      expect(root.textContent).toContain("Новое");
      expect(root.textContent).not.toContain("Старое");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("group settings", () => {
  // While one of the three actions waits for the service, none of them can be started.
  it.each([
    {
      name: "a rename",
      action: "rename",
      start: async (dialog: Element) => {
        const form = dialog.querySelector("form")!;
        await act(() => void form.dispatchEvent(new Event("submit", { cancelable: true })));
      },
    },
    {
      name: "an admin change",
      action: "admin",
      start: async (dialog: Element) => {
        const toggle = [...dialog.querySelectorAll<HTMLButtonElement>(".members button")][0];
        await act(() => toggle.click());
      },
    },
  ])("while $name runs, the photo, rename and admin controls are disabled", async ({ action, start }) => {
    let answer: (reply: Response) => void = () => {};
    vi.stubGlobal("IntersectionObserver", NoIntersections);
    vi.stubGlobal(
      "fetch",
      vi.fn(async (_url: string, init: RequestInit) => {
        const body = JSON.parse(String(init.body)) as { action: string };
        if (body.action === action) return new Promise<Response>((done) => (answer = done));
        if (body.action === "directory") return new Response(JSON.stringify({ people, joined: true, threads: [group] }));
        return new Response(JSON.stringify({ posts: [], seen: [], more: false }));
      }),
    );
    await act(() => render(<LiveSocialPage access={access} groups calls={{}} callBusy={false} current={{ group: 7, players: [], open: false, canManage: true }} />, root));
    await settle();
    await act(() => root.querySelector<HTMLButtonElement>('.topic button.round[aria-label="Настройки группы"]')!.click());
    const dialog = document.querySelector("dialog")!;
    await start(dialog);
    const disabled = () => ({
      photo: dialog.querySelector<HTMLButtonElement>(".changeBadge")!.disabled,
      rename: dialog.querySelector<HTMLButtonElement>('form button[type="submit"]')!.disabled,
      admin: [...dialog.querySelectorAll<HTMLButtonElement>(".members button")].every((button) => button.disabled),
    });
    expect(disabled()).toEqual({ photo: true, rename: true, admin: true });
    // A refusal keeps the dialog open, so what the controls do afterwards shows.
    answer(new Response(JSON.stringify({ error: "owner" }), { status: 403 }));
    await settle();
    expect(dialog.querySelector('[role="alert"]')?.textContent).toBe("Для управления нужны права администратора.");
    expect(disabled()).toEqual({ photo: false, rename: false, admin: false });
  });
});
