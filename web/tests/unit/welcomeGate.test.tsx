import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PageRoot } from "../../src/main/shell/pageRoot";
import { WelcomeGate } from "../../src/main/welcome/welcomeGate";

function mount(page = (
  <WelcomeGate>
    <p id="content">frame</p>
  </WelcomeGate>
)) {
  const host = document.createElement("div");
  document.body.append(host);
  act(() => render(page, host));
  const fill = (age: string, gender: string) =>
    act(() => {
      const input = host.querySelector<HTMLInputElement>('input[name="age"]')!;
      input.value = age;
      input.dispatchEvent(new Event("input", { bubbles: true }));
      const select = host.querySelector<HTMLSelectElement>('select[name="gender"]')!;
      select.value = gender;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
  const submit = () =>
    act(() => {
      host.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
    });
  const error = () => host.querySelector('[role="alert"]')?.textContent ?? "";
  return { host, fill, submit, error };
}

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  document.body.innerHTML = "";
  window.dispatchEvent(new Event("morvast:preferences"));
});

describe("WelcomeGate", () => {
  it.each([
    ["nothing stored", null],
    ["a number", "25"],
    ["an array", "[]"],
    ["null", "null"],
    ["broken JSON", "{"],
  ])("shows the form for %s", (_, stored) => {
    if (stored !== null) localStorage.setItem("morvast.intro.v1", stored);
    const { host } = mount();
    expect(host.querySelector("main.welcome")).not.toBeNull();
    expect(host.querySelector("#content")).toBeNull();
  });

  it("lets the content through once a valid record is submitted, without a reload", () => {
    const { host, fill, submit } = mount();
    fill("025", "other");
    submit();
    expect(localStorage.getItem("morvast.intro.v1")).toBe('{"age":25,"gender":"other"}');
    expect(host.querySelector("#content")).not.toBeNull();
    expect(host.querySelector("main.welcome")).toBeNull();
  });

  it("keeps what was typed after an error, and typing does not clear the error", () => {
    const { host, fill, submit, error } = mount();
    fill("17", "male");
    submit();
    expect(error()).toBe("Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.");
    fill("30", "male");
    expect(error()).not.toBe("");
    expect(host.querySelector<HTMLInputElement>('input[name="age"]')!.value).toBe("30");
    expect(localStorage.getItem("morvast.intro.v1")).toBeNull();
  });

  // Submitting through the button runs the browser's own field checks first; none of them may stop the form
  // before its own check speaks.
  const AGE_ERROR = "Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.";
  it.each([
    { name: "a fraction", age: "20.5", gender: "male", expected: AGE_ERROR },
    { name: "below the bound", age: "17", gender: "male", expected: AGE_ERROR },
    { name: "above the bound", age: "100", gender: "male", expected: AGE_ERROR },
    { name: "no age", age: "", gender: "male", expected: AGE_ERROR },
    { name: "no gender", age: "30", gender: "", expected: "Выберите вариант в поле «Пол»." },
  ])("the form's own error speaks for $name", ({ age, gender, expected }) => {
    const { host, fill, error } = mount();
    fill(age, gender);
    act(() => host.querySelector<HTMLButtonElement>('button[type="submit"]')!.click());
    expect(error()).toBe(expected);
  });

  it("shows the gender error when no gender is chosen", () => {
    const { fill, submit, error } = mount();
    fill("30", "");
    submit();
    expect(error()).toBe("Выберите вариант в поле «Пол».");
  });

  it("shows the save error when the storage refuses, and stays on the form", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const { host, fill, submit, error } = mount();
    fill("30", "male");
    submit();
    expect(error()).toBe("Не удалось сохранить данные на устройстве.");
    expect(host.querySelector("#content")).toBeNull();
  });

  it("shows an error already on screen in English after a switch of language, keeping the typed age", () => {
    const { host, fill, submit, error } = mount(<PageRoot />);
    fill("100", "male");
    submit();
    act(() => {
      localStorage.setItem("morvast.language", "en");
      window.dispatchEvent(new Event("morvast:preferences"));
    });
    expect(error()).toBe("The closed test is for adults only. Enter an age from 18 to 99.");
    expect(host.querySelector("h1")?.textContent).toBe("Let’s get to know you");
    expect(host.querySelector<HTMLInputElement>('input[name="age"]')!.value).toBe("100");
    expect(document.documentElement.lang).toBe("en");
  });

  it("treats a storage that cannot be read as holding nothing", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const { host } = mount();
    expect(host.querySelector("main.welcome")).not.toBeNull();
  });
});
