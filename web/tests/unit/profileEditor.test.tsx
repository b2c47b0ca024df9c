import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { STEAM_LINK_ERROR } from "../../src/main/i18n";
import {
  PROFILE_CHECK_ERROR,
  ProfileEditor,
  checkProfileForm,
  startingForm,
  toggleFavourite,
  type ProfileForm,
} from "../../src/main/profile/profileEditor";
import { openSteamProfile } from "../../src/main/profile/openSteamProfile";

const form: ProfileForm = {
  name: "  Ника ",
  age: 30,
  country: " Латвия ",
  about: " привет ",
  likes: [570],
  steam: "",
  gender: "female",
};

describe("checkProfileForm", () => {
  it("trims the texts and stores the normalised Steam path", () => {
    expect(checkProfileForm({ ...form, steam: " https://steamcommunity.com/id/nika/ " })).toEqual({
      record: { name: "Ника", age: 30, country: "Латвия", about: "привет", likes: [570], steam: "id/nika" },
    });
  });

  it.each([
    ["a Steam link over http", { steam: "http://steamcommunity.com/id/nika" }, STEAM_LINK_ERROR],
    ["a Steam link with a query", { steam: "https://steamcommunity.com/id/nika?x" }, STEAM_LINK_ERROR],
    ["a name of spaces", { name: "   " }, PROFILE_CHECK_ERROR],
    ["an empty age", { age: 0 }, PROFILE_CHECK_ERROR],
    ["age 17", { age: 17 }, PROFILE_CHECK_ERROR],
  ])("refuses %s", (_, change, error) => {
    expect(checkProfileForm({ ...form, ...change })).toEqual({ error });
  });

  it("saves an empty path for a blank Steam field", () => {
    expect(checkProfileForm({ ...form, steam: "   " })).toMatchObject({ record: { steam: "" } });
  });
});

describe("startingForm", () => {
  const bio = { name: "Лера", age: 23, country: "", about: "", likes: [], steam: "profiles/76561198000000001" };

  it("takes the alias before anything is saved, and the Steam path as a link", () => {
    expect(startingForm(bio, null, "night_owl", undefined)).toMatchObject({
      name: "night_owl",
      steam: "https://steamcommunity.com/profiles/76561198000000001/",
      gender: "private",
    });
  });

  it("prefers the saved name over the alias, and the welcome gender", () => {
    const saved = { ...bio, name: "Ника" };
    expect(startingForm(saved, saved, "night_owl", "female")).toMatchObject({ name: "Ника", gender: "female" });
  });
});

it("toggles favourites: removes a chosen game, appends a new one", () => {
  expect(toggleFavourite([570, 730], 570)).toEqual([730]);
  expect(toggleFavourite([730], 570)).toEqual([730, 570]);
});

describe("ProfileEditor", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
    document.body.innerHTML = "";
  });

  function mount(close = vi.fn()) {
    const host = document.createElement("div");
    document.body.append(host);
    act(() => render(<ProfileEditor close={close} alias="" />, host));
    const field = (label: string) =>
      [...host.querySelectorAll("label")].find((element) => element.textContent?.startsWith(label))!
        .querySelector("input, textarea") as HTMLInputElement;
    const type = (label: string, value: string) =>
      act(() => {
        const input = field(label);
        input.value = value;
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
    const submit = () =>
      act(() => {
        host.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
      });
    return { host, type, submit, close };
  }

  it("writes the welcome record and the profile, then closes", () => {
    localStorage.setItem("morvast.intro.v1", '{"age":30,"gender":"male"}');
    const { type, submit, close } = mount();
    type("Имя", " Ника ");
    type("Возраст", "31");
    submit();
    expect(JSON.parse(localStorage.getItem("morvast.intro.v1")!)).toEqual({ age: 31, gender: "male" });
    expect(localStorage.getItem("morvast.profile.v1")).toBe(
      '{"name":"Ника","age":31,"country":"","about":"","likes":[],"steam":""}',
    );
    expect(close).toHaveBeenCalledOnce();
  });

  it("shows the save error and stays open when the storage refuses, keeping what was stored", () => {
    localStorage.setItem("morvast.profile.v1", '{"name":"Старое","age":30,"country":"","about":"","likes":[],"steam":""}');
    const { host, type, submit, close } = mount();
    type("Имя", "Новое");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    submit();
    expect(host.querySelector('[role="alert"]')?.textContent).toBe("Не удалось сохранить профиль на устройстве.");
    expect(close).not.toHaveBeenCalled();
    expect(JSON.parse(localStorage.getItem("morvast.profile.v1")!).name).toBe("Старое");
    expect((host.querySelector("input") as HTMLInputElement).value).toBe("Новое");
  });

  // Pressing the save button runs the browser's own field checks first; none of them may stop the editor
  // before its own check speaks.
  it.each([
    { name: "no name", field: "Имя", value: "", expected: "Проверьте имя и возраст от 18 до 99 лет." },
    { name: "an age below the bound", field: "Возраст", value: "17", expected: "Проверьте имя и возраст от 18 до 99 лет." },
    { name: "an age above the bound", field: "Возраст", value: "100", expected: "Проверьте имя и возраст от 18 до 99 лет." },
    { name: "a fractional age", field: "Возраст", value: "20.5", expected: "Проверьте имя и возраст от 18 до 99 лет." },
    { name: "no age", field: "Возраст", value: "", expected: "Проверьте имя и возраст от 18 до 99 лет." },
  ])("the editor's own error speaks for $name", ({ field, value, expected }) => {
    const { host, type, close } = mount();
    type(field, value);
    act(() => host.querySelector<HTMLButtonElement>('button[type="submit"]')!.click());
    expect(host.querySelector('[role="alert"]')?.textContent).toBe(expected);
    expect(close).not.toHaveBeenCalled();
  });

  it("shows the Steam-link error for a link it cannot read", () => {
    const { host, type, submit, close } = mount();
    type("Профиль Steam", "https://evil.example/id/x");
    submit();
    expect(host.querySelector('[role="alert"]')?.textContent).toBe(STEAM_LINK_ERROR);
    expect(close).not.toHaveBeenCalled();
    expect(localStorage.getItem("morvast.profile.v1")).toBeNull();
  });
});

describe("openSteamProfile", () => {
  afterEach(() => {
    delete window.__MORVAST_IPC__;
    delete window.morvastDesktop;
    vi.restoreAllMocks();
  });

  it("does nothing for a text that names no profile", async () => {
    const open = vi.spyOn(window, "open");
    const invoke = vi.fn();
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await openSteamProfile("https://evil.example/id/x");
    expect(invoke).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });

  it("calls open_profile with the normalised path and fails when it fails", async () => {
    const invoke = vi.fn(() => Promise.reject("Invalid Steam profile"));
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await expect(openSteamProfile("76561198000000001")).rejects.toBe("Invalid Steam profile");
    expect(invoke).toHaveBeenCalledWith("open_profile", { path: "profiles/76561198000000001" });
  });

  it("prefers the desktop bridge and falls back to a new window in a plain browser", async () => {
    const profile = vi.fn();
    window.morvastDesktop = { profile };
    await openSteamProfile("id/nika");
    expect(profile).toHaveBeenCalledWith("id/nika");
    delete window.morvastDesktop;
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openSteamProfile("id/nika/");
    expect(open).toHaveBeenCalledWith("https://steamcommunity.com/id/nika/", "_blank", "noopener,noreferrer");
  });
});
