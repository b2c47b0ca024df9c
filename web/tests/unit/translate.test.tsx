import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { usePreference, writePreference } from "../../src/main/preferences";
import { currentLanguage, translate } from "../../src/main/i18n/translate";

function switchTo(language: string) {
  writePreference("language", language);
}

beforeEach(() => {
  localStorage.clear();
  switchTo("ru");
});

afterEach(() => switchTo("ru"));

describe("translate", () => {
  it.each([
    ["из", "of"],
    ["из 5", "out of 5"],
    ["Кого ищете?", "Who would you like to play with?"],
    ["Свернуть", "Minimize"],
    ["Свернуть окно", "Minimize window"],
    ["ВКонтакте", "VK"],
    ["Одноклассники", "OK"],
    ["Место уже заняли.", "Someone else took that spot."],
    ["Место уже заняли", "Someone else took that spot"],
    ["Есть у всех:", "Everyone owns"],
    ["Игра ·", "Game ·"],
  ])("in English %j reads %j", (russian, english) => {
    switchTo("en");
    expect(translate(russian)).toBe(english);
  });

  it.each([
    ["Из"],
    [" из"],
    ["из "],
    ["Свернуть окно."],
    ["Место уже заняли!"],
    ["Игра·"],
    ["Lethal Company"],
    [""],
  ])("in English %j matches no entry and stays as it is", (text) => {
    switchTo("en");
    expect(translate(text)).toBe(text);
  });

  it("leaves every text alone in Russian, table keys included", () => {
    expect(currentLanguage()).toBe("ru");
    expect(translate("Продолжить")).toBe("Продолжить");
  });

  it("treats a stored language other than en as Russian", () => {
    switchTo("de");
    expect(currentLanguage()).toBe("ru");
    expect(translate("Продолжить")).toBe("Продолжить");
  });

  it("joins composite texts from separately translated pieces", () => {
    switchTo("en");
    const terms =
      `${translate("Нажимая «Продолжить», вы принимаете")} ${translate("условия использования")}` +
      `${translate(". Прочтите")} ${translate("политику конфиденциальности")}.`;
    expect(terms).toBe("By selecting “Continue”, you agree to the Terms and Conditions. Read the Privacy Policy.");
    expect(`3 ${translate("из")} 5`).toBe("3 of 5");
    const title = "Копаем до утра";
    expect(`${translate("Текущий звонок «")}${title}${translate("» завершится. В новый звонок вы войдёте с выключенным микрофоном.")}`).toBe(
      "Your current call “Копаем до утра” will end. You’ll join the new call with your microphone muted.",
    );
  });
});

describe("a change of language", () => {
  it("takes effect at once, before any view renders again", () => {
    switchTo("en");
    expect(currentLanguage()).toBe("en");
    expect(translate("Продолжить")).toBe("Continue");
    switchTo("ru");
    expect(translate("Продолжить")).toBe("Продолжить");
  });

  it("follows a change made by another page of the same origin", () => {
    localStorage.setItem("morvast.language", "en");
    window.dispatchEvent(new StorageEvent("storage", { key: "morvast.language" }));
    expect(currentLanguage()).toBe("en");
    localStorage.removeItem("morvast.language");
    window.dispatchEvent(new StorageEvent("storage", { key: "morvast.language" }));
    expect(currentLanguage()).toBe("ru");
  });

  it("reaches a view bound to the language on its next render", () => {
    const host = document.createElement("div");
    function Gate() {
      usePreference("language", "ru");
      return <button>{translate("Продолжить")}</button>;
    }
    act(() => render(<Gate />, host));
    expect(host.textContent).toBe("Продолжить");
    act(() => switchTo("en"));
    expect(host.textContent).toBe("Continue");
    act(() => render(null, host));
  });
});
