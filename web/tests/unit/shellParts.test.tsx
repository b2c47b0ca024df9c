import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppearancePanel } from "../../src/main/appearance/appearancePanel";
import { ScaleChooser } from "../../src/main/audio/scaleChooser";
import { GameGrid } from "../../src/main/catalogue/gameViews";
import { PageRoot } from "../../src/main/shell/pageRoot";
import { TOAST_MS, useToast } from "../../src/main/shell/toast";
import type { VoiceModuleProps } from "../../src/load/voiceModuleProps";
import type { Microphone } from "../../src/main/audio/microphoneControl";
import { VoiceModuleHost } from "../../src/main/shell/voiceModule";
import { mount, settle, stubModalDialogs, unmountAll } from "./mountedViews";

function store(name: string, value: string | null) {
  act(() => {
    if (value === null) localStorage.removeItem(`morvast.${name}`);
    else localStorage.setItem(`morvast.${name}`, value);
    window.dispatchEvent(new Event("morvast:preferences"));
  });
}

afterEach(() => {
  unmountAll();
  document.body.innerHTML = "";
  localStorage.clear();
  window.dispatchEvent(new Event("morvast:preferences"));
  vi.useRealTimers();
});

describe("toast", () => {
  it("a newer toast replaces the older at once and runs its own 3.1 seconds", () => {
    vi.useFakeTimers();
    let show!: (text: string) => void;
    function Probe() {
      const [text, showToast] = useToast();
      show = showToast;
      return <p>{text}</p>;
    }
    const host = mount(<Probe />);
    act(() => show("первый"));
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    act(() => show("второй"));
    expect(host.textContent).toBe("второй");
    act(() => {
      vi.advanceTimersByTime(TOAST_MS - 1);
    });
    expect(host.textContent).toBe("второй");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(host.textContent).toBe("");
  });
});

describe("GameGrid", () => {
  it("with limit 2 reached disables the other games but keeps the chosen ones pressable", () => {
    const pick = vi.fn();
    const host = mount(<GameGrid selected={[570, 730]} pick={pick} limit={2} />);
    const buttons = [...host.querySelectorAll("button")];
    expect(buttons).toHaveLength(14);
    const enabled = buttons.filter((button) => !button.disabled).map((button) => button.textContent);
    expect(enabled).toEqual(["Dota 2", "Counter-Strike 2"]);
    expect(buttons.filter((button) => button.getAttribute("aria-pressed") === "true")).toHaveLength(2);
    act(() => buttons[0].click());
    expect(pick).toHaveBeenCalledWith(570);
    expect(host.querySelector("img")?.getAttribute("src")).toBe("/570.webp");
  });

  it("offers only the given games, in the given order, with no limit", () => {
    const host = mount(<GameGrid selected={[]} pick={() => {}} offered={[730, 570]} />);
    expect([...host.querySelectorAll("button")].map((button) => [button.textContent, button.disabled])).toEqual([
      ["Counter-Strike 2", false],
      ["Dota 2", false],
    ]);
  });
});

describe("AppearancePanel", () => {
  it("compact: a sun that switches to light, then a moon", () => {
    const host = mount(<AppearancePanel compact />);
    const toggle = () => host.querySelector<HTMLButtonElement>("button.round")!;
    expect(toggle().getAttribute("aria-label")).toBe("Тема · Светлая");
    expect(toggle().getAttribute("title")).toBe("Светлая");
    act(() => toggle().click());
    expect(localStorage.getItem("morvast.theme")).toBe("light");
    expect(toggle().getAttribute("aria-label")).toBe("Тема · Тёмная");
  });

  it("a stored theme other than light counts as dark for the toggle, and presses neither theme card", () => {
    store("theme", "sepia");
    const host = mount(
      <>
        <AppearancePanel compact />
        <AppearancePanel />
      </>,
    );
    expect(host.querySelectorAll('.themes button[aria-pressed="true"]')).toHaveLength(0);
    act(() => host.querySelector<HTMLButtonElement>("button.round")!.click());
    expect(localStorage.getItem("morvast.theme")).toBe("light");
  });

  it("names each language in itself in both interface languages, and switches without submitting", () => {
    const submit = vi.fn((event: Event) => event.preventDefault());
    const host = mount(
      <form onSubmit={submit}>
        <AppearancePanel />
      </form>,
    );
    const labels = () => [...host.querySelectorAll(".languages button")].map((button) => button.textContent);
    expect(labels()).toEqual(["Русский", "English"]);
    act(() => host.querySelector<HTMLButtonElement>('.languages button[lang="en"]')!.click());
    expect(submit).not.toHaveBeenCalled();
    expect(localStorage.getItem("morvast.language")).toBe("en");
    expect(labels()).toEqual(["Русский", "English"]);
    expect(host.querySelector('.languages button[aria-pressed="true"]')?.getAttribute("lang")).toBe("en");
  });

  it("leaves the choice as it was when the storage refuses the write", () => {
    const host = mount(<AppearancePanel />);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    act(() => host.querySelector<HTMLButtonElement>('.languages button[lang="en"]')!.click());
    vi.restoreAllMocks();
    expect(localStorage.getItem("morvast.language")).toBeNull();
    expect(host.querySelector('.languages button[aria-pressed="true"]')?.getAttribute("lang")).toBe("ru");
  });
});

describe("PageRoot", () => {
  it("sets lang and data-theme exactly as stored, with Russian texts for an unknown language", () => {
    store("language", "de");
    store("theme", "sepia");
    const host = mount(<PageRoot />);
    expect(document.documentElement.getAttribute("lang")).toBe("de");
    expect(document.documentElement.getAttribute("data-theme")).toBe("sepia");
    expect(host.querySelector("h1")?.textContent).toBe("Давайте познакомимся");
  });

  it("shows the frame for a valid record and translates the rail at once on a language change", () => {
    store("intro.v1", '{"age":30,"gender":"male"}');
    const host = mount(<PageRoot />);
    const rooms = () => host.querySelector("nav button")?.getAttribute("aria-label");
    expect(rooms()).toBe("Комнаты");
    store("language", "en");
    expect(rooms()).toBe("Rooms");
    expect(document.documentElement.getAttribute("lang")).toBe("en");
  });

  it("marks the current tab and opens the notifications dialog from the rail", () => {
    stubModalDialogs();
    store("intro.v1", '{"age":30,"gender":"male"}');
    const host = mount(<PageRoot />);
    const buttons = () => [...host.querySelectorAll("nav button")];
    act(() => (buttons()[2] as HTMLButtonElement).click());
    expect(buttons().map((button) => button.getAttribute("aria-current"))).toEqual([null, null, "page", null]);
    expect(host.querySelector(".pilotLinks")).toBeNull();
    act(() => (buttons()[3] as HTMLButtonElement).click());
    expect(host.querySelector("dialog")?.getAttribute("aria-label")).toBe("Уведомления");
    expect(host.querySelector("dialog p")?.textContent).toBe("В демо нет новых уведомлений.");
  });
});

describe("VoiceModuleHost", () => {
  const props = (close = vi.fn()): VoiceModuleProps => ({
    mode: "live",
    close,
    tab: "home",
    setTab: () => {},
    navigation: <nav />,
    accountMenu: <div />,
    // The host only hands these on.
    audio: { sound: true, listen: () => {}, startWithMic: false, prepareMic: () => {} },
    microphone: {} as Microphone,
    paused: false,
    setAlias: () => {},
    editProfile: () => {},
  });

  beforeEach(() => vi.resetModules());

  it("shows the loading line, then a way back when the code cannot be fetched, and tries anew next time", async () => {
    const { VoiceModuleHost: Host } = await import("../../src/main/shell/voiceModule");
    const close = vi.fn();
    const failing = vi.fn(() => Promise.reject(new Error("offline")));
    const host = mount(<Host {...props(close)} load={failing} />);
    expect(host.textContent).toBe("Подключаем голосовой модуль…");
    await settle();
    expect(host.querySelector('[role="alert"] p')?.textContent).toBe("Не удалось подключиться. Проверьте сеть и попробуйте снова.");
    act(() => host.querySelector<HTMLButtonElement>('[role="alert"] button')!.click());
    expect(close).toHaveBeenCalledOnce();

    act(() => render(null, host));
    const View = ({ mode }: VoiceModuleProps) => <p id="voice">{mode}</p>;
    const working = vi.fn(() => Promise.resolve({ VoiceModule: View }));
    act(() => render(<Host {...props()} load={working} />, host));
    await settle();
    expect(host.querySelector("#voice")?.textContent).toBe("live");
    expect(failing).toHaveBeenCalledOnce();
  });

  it("shows a module already fetched at once", async () => {
    const View = () => <p id="voice">ready</p>;
    const load = vi.fn(() => Promise.resolve({ VoiceModule: View }));
    const first = mount(<VoiceModuleHost {...props()} load={load} />);
    await settle();
    act(() => render(null, first));
    const second = mount(<VoiceModuleHost {...props()} load={load} />);
    expect(second.querySelector("#voice")?.textContent).toBe("ready");
    expect(load).toHaveBeenCalledOnce();
  });

  it("treats an entry without a view as a failure", async () => {
    const { VoiceModuleHost: Host } = await import("../../src/main/shell/voiceModule");
    const host = mount(<Host {...props()} load={() => Promise.resolve({} as never)} />);
    await settle();
    expect(host.querySelector('[role="alert"]')).not.toBeNull();
  });
});

describe("ScaleChooser", () => {
  const shown = (host: HTMLElement) => host.querySelector("select")!.value;
  const choose = (host: HTMLElement, value: string) =>
    act(() => {
      const select = host.querySelector("select")!;
      select.value = value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });

  it.each([
    { name: "nothing stored", stored: null, expected: "19" },
    { name: "an offered size", stored: "22", expected: "22" },
    { name: "a size not offered", stored: "25", expected: "19" },
    { name: "text", stored: "big", expected: "19" },
  ])("shows the size in effect for $name", ({ stored, expected }) => {
    store("size", stored);
    expect(shown(mount(<ScaleChooser />))).toBe(expected);
  });

  it("stores a choice and shows it", () => {
    const host = mount(<ScaleChooser />);
    choose(host, "31");
    expect(localStorage.getItem("morvast.size")).toBe("31");
    expect(shown(host)).toBe("31");
  });

  it("shows the size in effect again after a refused write", () => {
    store("size", "22");
    const host = mount(<ScaleChooser />);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    choose(host, "16");
    expect(localStorage.getItem("morvast.size")).toBe("22");
    expect(shown(host)).toBe("22");
  });
});
