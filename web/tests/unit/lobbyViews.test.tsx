import { act } from "preact/test-utils";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { RoomCarousel } from "../../src/main/lobby/roomCarousel";
import { RoomDetails } from "../../src/main/lobby/roomDetails";
import { RoomsTable } from "../../src/main/lobby/roomsTable";
import { PersonCard } from "../../src/main/lobby/personCard";
import { StarScore } from "../../src/main/lobby/personBadges";
import { usePersonMenu, type MenuPerson } from "../../src/main/lobby/personMenu";
import { PurposeList } from "../../src/main/lobby/purposes";
import { createDemoRoomDirectory } from "../../src/main/lobby/demoRoomDirectory";
import { NO_CREATOR, type Room } from "../../src/main/lobby/rooms";
import { PageShell } from "../../src/main/shell/pageShell";
import { mount, stubModalDialogs, unmountAll } from "./mountedViews";

beforeAll(stubModalDialogs);

afterEach(() => {
  unmountAll();
  document.body.innerHTML = "";
  localStorage.clear();
});

const room = (changes: Partial<Room<{ id: string; name: string; rating?: unknown }>> = {}): Room<{ id: string; name: string; rating?: unknown }> => ({
  key: "live-1",
  creator: "a",
  title: "Комната",
  description: "",
  capacity: 4,
  purposes: [],
  players: [],
  tags: [],
  open: true,
  ...changes,
});

describe("star score", () => {
  it.each([
    { name: "Katya in the demo", props: { demo: "katya" as const }, text: "5.0", label: "Рейтинг 5 / 5 · Демо" },
    { name: "a live 4.25 with 12 reviews", props: { person: { rating: 4.25, reviews: 12 } }, text: "4.3", label: "Рейтинг 4.25 / 5 · Оценок 12" },
    { name: "a live person without rating", props: { person: {} }, text: "—", label: "Нет оценок" },
    { name: "a rating that is a text", props: { person: { rating: "5" } }, text: "—", label: "Нет оценок" },
  ])("$name", ({ props, text, label }) => {
    const host = mount(<StarScore {...props} />);
    expect(host.textContent).toBe(text);
    expect(host.querySelector(".starScore")?.getAttribute("aria-label")).toBe(label);
  });
});

describe("room details", () => {
  const details = (value: ReturnType<typeof room>) => mount(<RoomDetails room={value} close={() => {}} />);
  const fact = (host: HTMLElement, term: string) =>
    [...host.querySelectorAll("dt")].find((dt) => dt.textContent === term)?.nextElementSibling?.textContent;

  it("a live room with two of three rated shows the mean and the rated count", () => {
    const host = details(room({ players: [{ id: "a", name: "А", rating: 4.0 }, { id: "b", name: "Б", rating: 5.0 }, { id: "c", name: "В" }] }));
    expect(fact(host, "Средний рейтинг")).toBe("4.5 / 5");
    expect(fact(host, "С оценками")).toBe("2 из 3");
    expect(host.querySelector(".infoStatus")?.textContent).toContain("Набор открыт · 18+");
  });

  it("horror after joining is full with a mean of 4.7 and no rated line", () => {
    const joined = createDemoRoomDirectory().join("horror");
    if (!joined.ok) throw new Error("join failed");
    const host = mount(<RoomDetails room={joined.value.room} close={() => {}} />);
    expect(host.querySelector(".infoStatus")?.textContent).toContain("Мест нет");
    expect(fact(host, "Средний рейтинг")).toBe("4.7 / 5");
    expect(fact(host, "С оценками")).toBeUndefined();
  });

  it.each([
    { name: "a creator outside the room", creator: "z", text: "Не указан" },
    { name: "a creator who left", creator: NO_CREATOR, text: "Создатель вышел" },
  ])("$name", ({ creator, text }) => {
    const host = details(room({ creator, players: [{ id: "a", name: "А" }] }));
    expect(fact(host, "Создатель лобби")).toBe(text);
    expect(fact(host, "Средний рейтинг")).toBe("Нет оценок");
  });

  it("a room gone from the list says so", () => {
    const host = mount(<RoomDetails close={() => {}} />);
    expect(host.querySelector("dialog")?.textContent).toContain("Комната больше не доступна в подборе");
  });
});

describe("purpose list", () => {
  it("shows two of three and the rest as a count; the tooltip lists all", () => {
    const host = mount(<PurposeList selected={["friend", "meet", "date"]} />);
    const block = host.querySelector(".goalList")!;
    expect(block.getAttribute("title")).toBe("Найти друга · Знакомство · Найти пару");
    expect(block.children).toHaveLength(3);
    expect(block.lastElementChild?.textContent).toBe("+1");
  });
});

describe("rooms table", () => {
  const rows = Array.from({ length: 101 }, (_, i) => room({ key: `r${i}`, title: `Комната ${i}` }));
  it("pages of fifty with page buttons at the ends", () => {
    const go = vi.fn();
    const host = mount(<RoomsTable rows={rows.slice(100)} total={101} page={2} go={go} join={() => {}} about={() => {}} reset={() => {}} />);
    expect(host.querySelector("footer")?.textContent).toContain("3 / 3");
    const [previous, next] = host.querySelectorAll<HTMLButtonElement>("footer button");
    expect(next.disabled).toBe(true);
    act(() => previous.click());
    expect(go).toHaveBeenCalledWith(1);
  });

  it("no rows show the reset block and one page", () => {
    const reset = vi.fn();
    const host = mount(<RoomsTable rows={[]} total={0} page={0} go={() => {}} join={() => {}} about={() => {}} reset={reset} />);
    expect(host.querySelector(".noRows")?.textContent).toContain("Нет подходящих комнат");
    act(() => host.querySelector<HTMLButtonElement>(".noRows button")!.click());
    expect(reset).toHaveBeenCalled();
    expect(host.querySelector("footer")?.textContent).toContain("1 / 1");
  });

  it.each([
    { name: "the current call's room", current: "r0", browsing: false, text: "Вернуться" },
    { name: "another room while browsing", current: "x", browsing: true, text: "Сменить комнату" },
    { name: "another room", current: undefined, browsing: false, text: "Подключиться" },
  ])("the join button of $name", ({ current, browsing, text }) => {
    const host = mount(<RoomsTable rows={rows.slice(0, 1)} total={1} page={0} go={() => {}} join={() => {}} about={() => {}} reset={() => {}} current={current} browsing={browsing} />);
    expect(host.querySelector(".rowActions button.gold")?.textContent).toBe(text);
  });
});

describe("carousel structure", () => {
  const items = (n: number) => Array.from({ length: n }, (_, i) => ({ key: `k${i}` }));
  const carousel = (n: number, index: number, select = vi.fn()) =>
    mount(<RoomCarousel items={items(n)} index={index} select={select} paused={false} render={(item) => <p>{item.key}</p>} empty={<p>пусто</p>} />);

  it("one room shows no flanks and no dots and ignores the arrows", () => {
    const select = vi.fn();
    const host = carousel(1, 0, select);
    expect(host.querySelectorAll(".flank")).toHaveLength(0);
    expect(host.querySelector(".deckPosition")).toBeNull();
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight" }));
    });
    expect(select).not.toHaveBeenCalled();
  });

  it("nine rooms at index 8 start the dots at 2 and read 9 of 9", () => {
    const host = carousel(9, 8);
    const dots = [...host.querySelectorAll(".deckPosition .dot")];
    expect(dots).toHaveLength(7);
    expect(dots.findIndex((dot) => dot.classList.contains("current"))).toBe(6);
    expect(host.querySelector(".deckPosition")?.textContent).toBe("9 из 9");
    expect(host.querySelector(".flank.next .preview")?.textContent).toBe("k0");
  });

  it("no item shows only the empty content", () => {
    const host = carousel(0, 0);
    expect(host.querySelector(".carousel")?.textContent).toBe("пусто");
  });
});

describe("person card", () => {
  it.each([
    { name: "0 is pink and muted", level: 0, className: "levelTag pink", icon: "lucide-volume-x" },
    { name: "40 is yellow", level: 40, className: "levelTag yellow", icon: "lucide-volume-2" },
    { name: "100 is plain", level: 100, className: "levelTag", icon: "lucide-volume-2" },
  ])("volume tag: $name", ({ level, className, icon }) => {
    const host = mount(
      <PersonCard name="Аня" value={level} change={() => {}}>
        <span />
      </PersonCard>,
    );
    const tag = host.querySelector(".levelTag")!;
    expect(tag.getAttribute("class")).toBe(className);
    expect(tag.querySelector("svg")?.getAttribute("class")).toContain(icon);
    expect(tag.textContent).toBe(`${level}%`);
  });
});

describe("person menu", () => {
  function Menu({ busy, person, call }: { busy: boolean; person: MenuPerson; call: (p: MenuPerson) => void }) {
    const menu = usePersonMenu(call, busy);
    return (
      <div>
        <button type="button" class="opener" onContextMenu={(event) => menu.open(event, person)} />
        {menu.popover}
      </div>
    );
  }
  const openOn = (host: HTMLElement) =>
    act(() => {
      host.querySelector(".opener")!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    });

  it.each([
    { name: "the user's own entry", person: { id: "x", name: "Я", mine: true } },
    { name: "Lera in the demo", person: { id: "lera", name: "Лера" } },
  ])("does not open on $name", ({ person }) => {
    const host = mount(<Menu busy={false} person={person} call={() => {}} />);
    openOn(host);
    expect(document.querySelector(".popover")).toBeNull();
  });

  it("during a call the call button is disabled with the note", () => {
    const host = mount(<Menu busy person={{ id: "anya", name: "Аня" }} call={() => {}} />);
    openOn(host);
    const call = document.querySelector<HTMLButtonElement>(".popover .callContact")!;
    expect(call.disabled).toBe(true);
    expect(document.querySelector(".popover")?.textContent).toContain("Сначала завершите текущий звонок");
  });

  it("calls a persona and closes; the demo panel opens under the report button", () => {
    const call = vi.fn();
    const host = mount(<Menu busy={false} person={{ id: "anya", name: "Аня" }} call={call} />);
    openOn(host);
    expect(document.querySelector(".popover .starScore")?.textContent).toBe("4.9");
    act(() => document.querySelector<HTMLButtonElement>(".popover button.reportAction")!.click());
    expect(document.querySelector(".popover .feedback")?.textContent).toContain("Демо · оценки и жалобы не отправляются");
    act(() => document.querySelector<HTMLButtonElement>(".popover .callContact")!.click());
    expect(call).toHaveBeenCalledWith({ id: "anya", name: "Аня" });
    expect(document.querySelector(".popover")).toBeNull();
  });
});

describe("own room details", () => {
  // The shell with a room of one's own, "Своя", made through the create dialog.
  function mountOwnRoom() {
    const host = mount(<PageShell />);
    act(() => host.querySelector<HTMLButtonElement>(".headerAction")!.click());
    const title = host.querySelector<HTMLInputElement>("dialog input[name=title]")!;
    act(() => {
      title.value = "Своя";
      title.dispatchEvent(new Event("input", { bubbles: true }));
    });
    act(() => host.querySelector<HTMLFormElement>("dialog form")!.requestSubmit());
    return host;
  }

  it("the open toggle flips recruiting and the dialog stays open", () => {
    const host = mountOwnRoom();
    act(() => host.querySelector<HTMLButtonElement>("header .roomMore")!.click());
    const toggle = () => [...host.querySelectorAll<HTMLButtonElement>("dialog .roomFacts > button")][0];
    expect(toggle().textContent).toBe("Закрыть набор");
    act(() => toggle().click());
    expect(host.querySelector("dialog .infoStatus")?.textContent).toContain("Набор закрыт");
    expect(toggle().textContent).toBe("Открыть набор");
    expect(host.querySelector(".lobby .recruit")?.textContent).toBe("Подобрать тиммейта");
  });

  it("the recruit form of a one-player open room keeps the seat 2 enabled", () => {
    const host = mountOwnRoom();
    act(() => host.querySelector<HTMLButtonElement>(".lobby .recruit")!.click());
    const seats = [...host.querySelectorAll<HTMLButtonElement>("dialog .seatChoices button")];
    expect(seats.find((seat) => seat.textContent === "2")?.disabled).toBe(false);
    expect(host.querySelector<HTMLButtonElement>("dialog button[type=submit]")?.textContent).toBe("Сохранить");
  });
});
