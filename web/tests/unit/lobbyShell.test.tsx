import { act } from "preact/test-utils";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { PageRoot } from "../../src/main/shell/pageRoot";
import { PageShell } from "../../src/main/shell/pageShell";
import { FeedbackPanel } from "../../src/main/lobby/feedbackPanel";
import { RoomForm } from "../../src/main/lobby/roomForm";
import type { RoomFormRecord } from "../../src/main/lobby/demoRoomDirectory";
import { writePreference } from "../../src/main/preferences";
import { mount, settle, stubModalDialogs, unmountAll } from "./mountedViews";

beforeAll(stubModalDialogs);

afterEach(() => {
  unmountAll();
  document.body.innerHTML = "";
  act(() => writePreference("language", "ru"));
  localStorage.clear();
  vi.unstubAllGlobals();
});

const buttons = (root: ParentNode, text: string) =>
  [...root.querySelectorAll("button")].filter((button) => button.textContent?.trim() === text) as HTMLButtonElement[];

function press(root: ParentNode, text: string) {
  const [button] = buttons(root, text).filter((b) => !b.closest("[inert]"));
  if (!button) throw new Error(`no button "${text}"`);
  act(() => button.click());
}

function type(input: HTMLInputElement, value: string) {
  act(() => {
    input.value = value;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const toast = () => document.querySelector(".toast")?.textContent ?? "";
const voteLine = () => [...document.querySelectorAll(".votes p[aria-live]")].map((p) => p.textContent).join();
const ballotsOf = (name: string) =>
  [...document.querySelectorAll(".gameRow")].find((row) => row.querySelector(".gameName")?.textContent === name)?.querySelector(".ml-auto")?.textContent;

function joinHorror(host: HTMLElement) {
  const front = host.querySelector(".carousel > article.room") as HTMLElement;
  expect(front.querySelector("h3")?.textContent).toBe("Хорроры на вечер");
  act(() => (front.querySelector("button.join") as HTMLButtonElement).click());
}

// The whole page past the welcome gate, in a language: its root draws everything again when the language
// changes. The groups' threads watch their lines; nothing here scrolls.
function mountPage(language: string): HTMLElement {
  vi.stubGlobal("IntersectionObserver", class {
    observe() {}
    disconnect() {}
  });
  localStorage.setItem("morvast.intro.v1", JSON.stringify({ age: 30, gender: "female" }));
  writePreference("language", language);
  return mount(<PageRoot />);
}

function openSettings(host: HTMLElement) {
  act(() => (host.querySelector("button.account") as HTMLButtonElement).click());
  press(host, "Настройки");
}

describe("the demo lobby in the shell", () => {
  it("joining horror shows four seats, the preset chat and four of four votes; the feed loses the room", () => {
    const host = mount(<PageShell />);
    joinHorror(host);
    expect(host.querySelectorAll(".lobby .faces button.person")).toHaveLength(4);
    expect(host.querySelector(".chat .log")?.textContent).toContain("Илья присоединился вместе с вами · Демо");
    expect(host.querySelector(".chat .log")?.textContent).toContain("Привет! Во что сыграем?");
    expect(voteLine()).toBe("Проголосовали 4 из 4");
    press(host, "Свернуть");
    expect(host.querySelector(".activeCall")).not.toBeNull();
    expect([...host.querySelectorAll(".carousel > article.room h3")].map((h) => h.textContent)).not.toContain("Хорроры на вечер");
    expect(host.querySelector(".headerAction")).toBeNull();
    expect(host.querySelector(".pilotLinks")).toBeNull();
  });

  it("Max's vote, the user's vote and the library switch never undo each other", () => {
    const host = mount(<PageShell />);
    joinHorror(host);
    openSettings(host);
    press(host, "Голос Макса за Lethal Company");
    expect(toast()).toBe("Макс выбрал Lethal Company");
    expect(ballotsOf("Lethal Company")).toBe("3 голоса");
    expect(voteLine()).toBe("Проголосовали 4 из 4");

    const phasmo = [...host.querySelectorAll<HTMLInputElement>(".gameRow input[type=radio]")].find((r) => r.getAttribute("aria-label") === "Phasmophobia");
    act(() => phasmo?.click());
    press(host, "Изменить голос");
    expect(toast()).toBe("Ваш голос за Phasmophobia");
    expect(ballotsOf("R.E.P.O.")).toBe("0 голосов");
    expect(ballotsOf("Phasmophobia")).toBe("1 голос");

    openSettings(host);
    const hidden = [...host.querySelectorAll<HTMLLabelElement>("dialog label.check")]
      .find((label) => label.textContent === "Скрытая библиотека Макса")
      ?.querySelector<HTMLInputElement>("input[type=checkbox]");
    act(() => hidden?.click());
    expect(host.querySelector(".gamesScroll")?.textContent).toBe("Нет данных · часть библиотек скрыта. Договоритесь об игре в чате.");
    expect(buttons(host, "Голос Макса за Lethal Company")).toHaveLength(0);
    act(() => hidden?.click());
    act(() => host.querySelector<HTMLButtonElement>('dialog button[aria-label="Закрыть"]')!.click());
    expect(ballotsOf("Lethal Company")).toBe("3 голоса");
    expect(ballotsOf("Phasmophobia")).toBe("1 голос");
  });

  it("a second own room starts with an empty chat", () => {
    const host = mount(<PageShell />);
    const makeRoom = () => {
      act(() => (host.querySelector(".headerAction") as HTMLButtonElement).click());
      type(host.querySelector<HTMLInputElement>("dialog input[name=title]")!, "Своя");
      act(() => host.querySelector<HTMLFormElement>("dialog form.createRoom")!.requestSubmit());
    };
    makeRoom();
    const chatInput = host.querySelector<HTMLInputElement>(".chat form input")!;
    type(chatInput, "  привет  ");
    act(() => host.querySelector<HTMLFormElement>(".chat form")!.requestSubmit());
    expect(host.querySelector(".chat .log")?.textContent).toContain("Лера привет");
    press(host, "Выйти");
    makeRoom();
    expect(host.querySelector(".chat .log")?.textContent).toBe("Здесь можно обсудить игру");
  });

  it("a blank chat line cannot be sent; a reaction twice adds two lines", () => {
    const host = mount(<PageShell />);
    joinHorror(host);
    type(host.querySelector<HTMLInputElement>(".chat form input")!, "   ");
    expect(host.querySelector<HTMLButtonElement>(".chat form button")?.disabled).toBe(true);
    for (let i = 0; i < 2; i++) {
      act(() => host.querySelector<HTMLButtonElement>(".reactions > button")!.click());
      press(host, "🔥");
    }
    expect([...host.querySelectorAll(".chat .log p")].filter((p) => p.textContent === "Лера 🔥")).toHaveLength(2);
  });

  it("the filters apply numbers and keep the filters on invalid ages; reset always resets", () => {
    const host = mount(<PageShell />);
    act(() => host.querySelector<HTMLButtonElement>(".topFilters > button.round")!.click());
    const select = host.querySelector<HTMLSelectElement>("dialog select")!;
    act(() => {
      select.value = "4";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    press(host, "Применить");
    expect(host.querySelector("dialog")).toBeNull();
    expect(host.querySelector(".deckPosition")?.textContent).toBe("1 из 3");
    expect(host.querySelector(".topFilters > button.round")?.getAttribute("aria-pressed")).toBe("true");

    act(() => host.querySelector<HTMLButtonElement>(".topFilters > button.round")!.click());
    type(host.querySelector<HTMLInputElement>("dialog input[name=min]")!, "40");
    type(host.querySelector<HTMLInputElement>("dialog input[name=max]")!, "30");
    press(host, "Применить");
    expect(host.querySelector("dialog")).not.toBeNull();
    expect(host.querySelector(".deckPosition")?.textContent).toBe("1 из 3");
    press(host, "Сбросить фильтры");
    expect(host.querySelector("dialog")).toBeNull();
    expect(host.querySelector(".deckPosition")?.textContent).toBe("1 из 7");
  });

  // The header and the call bar redraw the room's title in place when the language changes.
  it.each([
    { name: "a directory room joined in Russian, then English", start: "ru", then: "en", tab: 0, join: joinHorror, titles: ["Хорроры на вечер", "Horror night"] },
    {
      name: "a group call started in English, then Russian",
      start: "en",
      then: "ru",
      tab: 1,
      join: (host: HTMLElement) => press(host, "Join call"),
      titles: ["Night shift", "Ночная смена"],
    },
  ])("$name", ({ start, then, tab, join, titles }) => {
    const host = mountPage(start);
    act(() => host.querySelectorAll<HTMLButtonElement>("nav button")[tab].click());
    join(host);
    const header = () => host.querySelector("header .roomTitle h2")?.textContent;
    const callBar = () => host.querySelector(".activeCall button")?.textContent;
    expect(header()).toBe(titles[0]);
    act(() => writePreference("language", then));
    expect(header()).toBe(titles[1]);
    act(() => host.querySelector<HTMLButtonElement>("header button.fold")!.click());
    expect(callBar()).toBe(titles[1]);
    act(() => writePreference("language", start));
    expect(callBar()).toBe(titles[0]);
  });

  // A name field filled in English and saved as it was keeps the Russian title, which goes on following the language.
  it.each([
    { name: "the group settings, untouched", form: "group", typed: undefined, stored: "Ночная смена", russian: "Ночная смена" },
    { name: "the group settings, renamed", form: "group", typed: "Night owls", stored: "Night owls", russian: "Night owls" },
    { name: "the group call's recruiting, untouched", form: "recruit", typed: undefined, stored: undefined, russian: "Ночная смена" },
    { name: "the group call's recruiting, renamed", form: "recruit", typed: "Night owls", stored: undefined, russian: "Night owls" },
  ])("$name", ({ form, typed, stored, russian }) => {
    const host = mountPage("en");
    act(() => host.querySelectorAll<HTMLButtonElement>("nav button")[1].click());
    if (form === "group") {
      act(() => host.querySelector<HTMLButtonElement>('.topic button.round[aria-label="Group settings"]')!.click());
    } else {
      press(host, "Join call");
      press(host, "Find a teammate");
    }
    const field = document.querySelector<HTMLInputElement>("dialog input[maxlength]")!;
    expect(field.value).toBe("Night shift");
    if (typed) type(field, typed);
    act(() => document.querySelector<HTMLFormElement>("dialog form")!.requestSubmit());
    if (stored) expect(JSON.parse(localStorage.getItem("morvast.demo.groups") ?? "[]")[0].title).toBe(stored);
    act(() => writePreference("language", "ru"));
    const title = form === "group" ? ".thread .topic h2" : "header .roomTitle h2";
    expect(host.querySelector(title)?.textContent).toBe(russian);
  });

  it("a join during a call asks first; confirming switches rooms", () => {
    const host = mount(<PageShell />);
    joinHorror(host);
    press(host, "Свернуть");
    const duo = [...host.querySelectorAll(".listings tr, .carousel > article.room")];
    expect(duo.length).toBeGreaterThan(0);
    act(() => host.querySelector<HTMLButtonElement>(".carousel > article.room button.join")!.click());
    expect(host.querySelector("dialog")?.getAttribute("aria-label")).toBe("Перейти в другой звонок?");
    expect(host.querySelector("dialog")?.textContent).toContain("Текущий звонок «Хорроры на вечер» завершится.");
    press(host, "Завершить и перейти");
    expect(host.querySelector("dialog")).toBeNull();
    expect(host.querySelector("header .roomTitle h2")?.textContent).toBe("Ферма на двоих");
  });
});

describe("room form", () => {
  function form(props: Partial<Parameters<typeof RoomForm>[0]> = {}) {
    const made: RoomFormRecord[] = [];
    const host = mount(<RoomForm create={(record) => made.push(record)} {...props} />);
    return { host, made };
  }

  it("Enter in the game search picks the lone match twice without removing it and never submits", () => {
    const { host, made } = form();
    const search = host.querySelector<HTMLInputElement>("input[type=search]")!;
    type(search, "stardew");
    for (let i = 0; i < 2; i++) {
      act(() => {
        search.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
      });
    }
    expect(host.querySelector(".pickerTitle b")?.textContent).toBe("1 / 2");
    expect(host.querySelector(".pickedGames")?.textContent).toContain("Stardew Valley");
    expect(made).toEqual([]);
  });

  it("no match says so", () => {
    const { host } = form();
    type(host.querySelector<HTMLInputElement>("input[type=search]")!, "qqq");
    expect(host.querySelector("[role=status]")?.textContent).toBe("Ничего не найдено");
  });

  it("hands integers and trimmed texts to the create action", () => {
    const { host, made } = form();
    type(host.querySelector<HTMLInputElement>("input[name=title]")!, "  Ночь  ");
    press(host, "6");
    act(() => host.querySelector<HTMLFormElement>("form")!.requestSubmit());
    expect(made).toEqual([{ title: "Ночь", description: "", purposes: [], tags: [], capacity: 6 }]);
  });

  it.each([
    { name: "minimum 4", minimum: 4, disabled: ["2", "3"], pressed: "4", submitOff: false, note: false },
    { name: "minimum 9", minimum: 9, disabled: ["2", "3", "4", "5", "6", "7", "8"], pressed: undefined, submitOff: true, note: true },
  ])("$name", ({ minimum, disabled, pressed, submitOff, note }) => {
    const { host } = form({ minimum });
    const seats = [...host.querySelectorAll<HTMLButtonElement>(".seatChoices button")];
    expect(seats.filter((b) => b.disabled).map((b) => b.textContent)).toEqual(disabled);
    expect(seats.find((b) => b.getAttribute("aria-pressed") === "true")?.textContent).toBe(pressed);
    expect(host.querySelector<HTMLButtonElement>("button[type=submit]")?.disabled).toBe(submitOff);
    expect(host.textContent?.includes("В комнате нет свободных мест")).toBe(note);
  });
});

describe("feedback panel", () => {
  it("sends reasons in the order ticked, and a failed send keeps everything", async () => {
    const sent: unknown[] = [];
    const host = mount(
      <FeedbackPanel
        send={(payload) => {
          sent.push(payload);
          return Promise.resolve(false);
        }}
      />,
    );
    press(host, "Пожаловаться");
    const submit = () => buttons(host, "Отправить жалобу")[0];
    expect(submit().disabled).toBe(true);
    const box = (text: string) => [...host.querySelectorAll("label")].find((l) => l.textContent === text)!.querySelector("input")!;
    act(() => box("Мошенничество").click());
    act(() => box("Спам").click());
    const note = host.querySelector("textarea")!;
    expect(note.maxLength).toBe(300);
    act(() => {
      note.value = "подробно";
      note.dispatchEvent(new Event("input", { bubbles: true }));
    });
    act(() => submit().click());
    await settle();
    expect(sent).toEqual([{ action: "report", tags: ["fraud", "spam"], note: "подробно" }]);
    expect(host.querySelector("[role=status]")?.textContent).toBe("Не удалось отправить. Проверьте связь и участие в звонке.");
    expect(box("Мошенничество").checked).toBe(true);
    expect(host.querySelector("textarea")?.value).toBe("подробно");
  });

  it("the demo shows a rating preview at once and fills the stars", async () => {
    const host = mount(<FeedbackPanel />);
    act(() => host.querySelectorAll<HTMLButtonElement>(".stars button")[2].click());
    await settle();
    expect(host.querySelector("[role=status]")?.textContent).toBe("Демо · оценка на время просмотра");
    expect([...host.querySelectorAll(".stars svg")].filter((svg) => svg.getAttribute("fill") === "currentColor")).toHaveLength(3);
  });
});
