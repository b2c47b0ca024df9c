import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  PREFERENCES_EVENT,
  useUiScale,
  deviceOf,
  languageOf,
  levelOf,
  usePreference,
  readPreference,
  readStored,
  roomViewOf,
  sizeLimitOf,
  subscribePreferences,
  switchedOn,
  themeOf,
  uiLimitOf,
  writePreference,
} from "../../src/main/preferences";

let host: HTMLElement;

beforeEach(() => {
  localStorage.clear();
  document.documentElement.style.removeProperty("--ui-limit");
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(() => {
  act(() => render(null, host));
  host.remove();
  vi.restoreAllMocks();
});

function storedEntries(): Record<string, string | null> {
  const entries: Record<string, string | null> = {};
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i)!;
    entries[key] = localStorage.getItem(key);
  }
  return entries;
}

describe("reading stored choices", () => {
  const cases: Array<[string, (stored: string | null) => unknown, string | null, unknown]> = [
    ["level", levelOf, null, 38],
    ["level", levelOf, "0", 38],
    ["level", levelOf, "abc", 38],
    ["level", levelOf, "", 38],
    ["level", levelOf, "70", 70],
    ["level", levelOf, "24", 24],
    ["size", sizeLimitOf, null, 19],
    ["size", sizeLimitOf, "25", 19],
    ["size", sizeLimitOf, "20", 19],
    ["size", sizeLimitOf, "16", 16],
    ["size", sizeLimitOf, "31", 31],
    ["size", sizeLimitOf, "22px", 19],
    ["size", uiLimitOf, "22", "22px"],
    ["size", uiLimitOf, "19.0", "19px"],
    ["language", languageOf, null, "ru"],
    ["language", languageOf, "de", "ru"],
    ["language", languageOf, "EN", "ru"],
    ["language", languageOf, "en", "en"],
    ["theme", themeOf, null, "dark"],
    ["theme", themeOf, "light", "light"],
    ["theme", themeOf, "sepia", "sepia"],
    ["view", roomViewOf, null, "cards"],
    ["view", roomViewOf, "table", "table"],
    ["view", roomViewOf, "grid", "cards"],
    ["overlay", switchedOn, null, true],
    ["overlay", switchedOn, "off", false],
    ["playback", switchedOn, "ON", false],
    ["output", deviceOf, null, ""],
    ["input", deviceOf, "usb-mic-2", "usb-mic-2"],
  ];

  it.each(cases)("%s %j reads as expected", (name, reader, stored, expected) => {
    if (stored !== null) localStorage.setItem(`morvast.${name}`, stored);
    const before = storedEntries();
    expect(reader(readStored(name))).toEqual(expected);
    expect(storedEntries()).toEqual(before);
  });

  it("treats a storage that throws on reading as holding nothing", () => {
    localStorage.setItem("morvast.level", "50");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readPreference("level", "38")).toBe("38");
    function Level() {
      const [level] = usePreference("level", "38");
      return <span>{levelOf(level)}</span>;
    }
    act(() => render(<Level />, host));
    expect(host.textContent).toBe("38");
  });
});

describe("writing", () => {
  it("stores the text and announces it once", () => {
    const heard = vi.fn();
    window.addEventListener(PREFERENCES_EVENT, heard);
    writePreference("theme", "light");
    window.removeEventListener(PREFERENCES_EVENT, heard);
    expect(localStorage.getItem("morvast.theme")).toBe("light");
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("throws a refused write to the caller, announces nothing and keeps the stored value", () => {
    localStorage.setItem("morvast.size", "22");
    const heard = vi.fn();
    window.addEventListener(PREFERENCES_EVENT, heard);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => writePreference("size", "31")).toThrow("full");
    window.removeEventListener(PREFERENCES_EVENT, heard);
    expect(heard).not.toHaveBeenCalled();
    vi.restoreAllMocks();
    expect(localStorage.getItem("morvast.size")).toBe("22");
  });

  it("subscribes to both change events and removes both registrations", () => {
    const listener = vi.fn();
    const remove = subscribePreferences(listener);
    window.dispatchEvent(new Event(PREFERENCES_EVENT));
    window.dispatchEvent(new StorageEvent("storage", { key: "morvast.view" }));
    expect(listener).toHaveBeenCalledTimes(2);
    remove();
    window.dispatchEvent(new Event(PREFERENCES_EVENT));
    window.dispatchEvent(new StorageEvent("storage", { key: "morvast.view" }));
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("bound views", () => {
  function mountCounters(names: string[]) {
    const renders: Record<string, number> = {};
    const setters: Record<string, (value: string) => void> = {};
    function Bound({ name }: { name: string }) {
      const [value, set] = usePreference(name, "default");
      renders[name] = (renders[name] ?? 0) + 1;
      setters[name] = set;
      return <i data-name={name}>{value}</i>;
    }
    act(() =>
      render(
        <div>
          {names.map((name) => (
            <Bound key={name} name={name} />
          ))}
        </div>,
        host,
      ),
    );
    const shown = (name: string) => host.querySelector(`[data-name="${name}"]`)!.textContent;
    return { renders, setters, shown };
  }

  it("renders again only the views whose own key changed", () => {
    const { renders, setters, shown } = mountCounters(["language", "theme", "level"]);
    expect(renders).toEqual({ language: 1, theme: 1, level: 1 });

    act(() => setters.theme("light"));
    expect(renders).toEqual({ language: 1, theme: 2, level: 1 });
    expect(shown("theme")).toBe("light");

    act(() => setters.theme("light"));
    expect(renders).toEqual({ language: 1, theme: 2, level: 1 });

    act(() => writePreference("language", "en"));
    expect(renders).toEqual({ language: 2, theme: 2, level: 1 });
    expect(shown("language")).toBe("en");
  });

  it("follows a change made by another page of the same origin", () => {
    const { renders, shown } = mountCounters(["view", "level"]);
    localStorage.setItem("morvast.view", "table");
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "morvast.view" }));
    });
    expect(shown("view")).toBe("table");
    expect(renders).toEqual({ view: 2, level: 1 });

    localStorage.removeItem("morvast.view");
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "morvast.view" }));
    });
    expect(shown("view")).toBe("default");
  });

  it("catches a change made between the first render and its subscription", async () => {
    function Theme() {
      const [theme] = usePreference("theme", "dark");
      return <i>{theme}</i>;
    }
    render(<Theme />, host);
    expect(host.textContent).toBe("dark");
    writePreference("theme", "light");
    // The subscription starts in an effect, whose moment depends on the machine's load.
    await vi.waitFor(() => expect(host.textContent).toBe("light"));
  });

  it("leaves the view as it was when its write is refused", () => {
    const { renders, setters, shown } = mountCounters(["overlay"]);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    act(() => expect(() => setters.overlay("off")).toThrow());
    expect(shown("overlay")).toBe("default");
    expect(renders.overlay).toBe(1);
  });
});

describe("useUiScale", () => {
  function Frame() {
    useUiScale();
    return null;
  }

  it.each([
    [null, "19px"],
    ["16", "16px"],
    ["31", "31px"],
    ["25", "19px"],
  ])("stored size %j sets --ui-limit to %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem("morvast.size", stored);
    act(() => render(<Frame />, host));
    expect(document.documentElement.style.getPropertyValue("--ui-limit")).toBe(expected);
  });

  // The frame's first paint already has its size: the limit is set before the browser paints, not a frame later.
  it("sets --ui-limit in the same pass as the render", () => {
    document.documentElement.style.removeProperty("--ui-limit");
    localStorage.setItem("morvast.size", "31");
    // Inside act, effects wait until the callback ends; layout effects have run when render returns.
    let atRender = "";
    act(() => {
      render(<Frame />, host);
      atRender = document.documentElement.style.getPropertyValue("--ui-limit");
    });
    expect(atRender).toBe("31px");
  });

  it("follows a later size choice", () => {
    act(() => render(<Frame />, host));
    act(() => writePreference("size", "22"));
    expect(document.documentElement.style.getPropertyValue("--ui-limit")).toBe("22px");
    act(() => writePreference("size", "abc"));
    expect(document.documentElement.style.getPropertyValue("--ui-limit")).toBe("19px");
  });

  // The welcome form that shows again after the frame has its style sheet's own size, not the frame's.
  it("leaves no --ui-limit behind when the frame goes", () => {
    localStorage.setItem("morvast.size", "31");
    act(() => render(<Frame />, host));
    act(() => render(null, host));
    expect(document.documentElement.style.getPropertyValue("--ui-limit")).toBe("");
  });
});
