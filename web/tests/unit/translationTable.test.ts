import { describe, expect, it } from "vitest";
import { steamCommunityHost, supportEmail } from "../../src/main/platform/deploymentSettings";
import {
  BLOCKED_ACCESS_TEXT,
  STEAM_LINK_ERROR,
  TRANSLATION_ENTRIES,
  buildTable,
  englishText,
} from "../../src/main/i18n/table";

const CYRILLIC = /[\u0400-\u04FF]/;

describe("translation table", () => {
  it("holds 555 entries with distinct keys", () => {
    expect(TRANSLATION_ENTRIES).toHaveLength(555);
    expect(new Set(TRANSLATION_ENTRIES.map(([russian]) => russian)).size).toBe(555);
  });

  it("refuses a key that occurs twice", () => {
    expect(() => buildTable([["Чат", "Chat"], ["Чат", "Room chat"]])).toThrow(/Duplicate translation key: Чат/);
    expect(buildTable([["Чат", "Chat"], ["Чат ", "Chat "]]).size).toBe(2);
  });

  it("gives every Russian key an English text without Cyrillic", () => {
    const faulty = TRANSLATION_ENTRIES.filter(
      ([russian, english]) => !CYRILLIC.test(russian) || english.trim() === "" || CYRILLIC.test(english),
    );
    expect(faulty).toEqual([]);
  });

  it("uses typographic apostrophes and quotation marks in English", () => {
    expect(TRANSLATION_ENTRIES.filter(([, english]) => /['"]/.test(english))).toEqual([]);
    expect(TRANSLATION_ENTRIES.filter(([, english]) => /[«»]/.test(english))).toEqual([]);
  });

  it("keeps every ellipsis, as one character, in English", () => {
    expect(TRANSLATION_ENTRIES.filter(([russian, english]) => /\.\.\./.test(russian + english))).toEqual([]);
    const count = (text: string) => text.split("…").length - 1;
    const ellipsisLost = TRANSLATION_ENTRIES.filter(([russian, english]) => count(russian) !== count(english));
    expect(ellipsisLost).toEqual([]);
  });

  // The one heading whose English is reworded so that its separator falls away.
  const reworded = new Set(["Комнаты · демо"]);

  it.each([["·"], ["→"], ["—"], ["👀"], ["👋"], ["😄"], ["🍓"]])("keeps every %s in English", (mark) => {
    const count = (text: string) => text.split(mark).length - 1;
    const lost = TRANSLATION_ENTRIES.filter(
      ([russian, english]) => !reworded.has(russian) && count(russian) !== count(english),
    );
    expect(lost).toEqual([]);
    expect(englishText("Комнаты · демо")).toBe("Demo rooms");
  });

  it.each([
    ["Игра ·", "Game ·"],
    ["· кадр", "· screenshot"],
    [", говорит", ", speaking"],
    ["(вы)", "(you)"],
    ["Текущий звонок «", "Your current call “"],
    ["» завершится. В новый звонок вы войдёте с выключенным микрофоном.", "” will end. You’ll join the new call with your microphone muted."],
    ["Случайная игра ·", "Random game ·"],
    ["Написать в #", "Message #"],
    ["игра", "game"],
    ["игры", "games"],
    ["игр", "games"],
    ["Ани", "Anya"],
    ["Саши", "Sasha"],
    ["Выберите вариант в поле «Пол».", "Select an option under Gender."],
  ])("piece %j reads %j", (russian, english) => {
    expect(englishText(russian)).toBe(english);
  });

  it.each([
    ["Найти напарника", "Подобрать тиммейта", "Find a teammate"],
    ["Найти компанию", "Найти группу", "Find a group"],
    ["Условия использования", "условия использования", "Terms and Conditions"],
  ])("%j and %j share %j", (first, second, english) => {
    expect([englishText(first), englishText(second)]).toEqual([english, english]);
  });

  it("holds the two texts built around deployment values, whole", () => {
    expect(STEAM_LINK_ERROR).toBe(`Укажите SteamID64 или ссылку ${steamCommunityHost}/id/… или /profiles/…`);
    expect(englishText(STEAM_LINK_ERROR)).toBe(`Enter a SteamID64 or a ${steamCommunityHost}/id/… or /profiles/… link.`);
    expect(englishText(BLOCKED_ACCESS_TEXT)).toBe(`Access blocked. To appeal, email ${supportEmail}.`);
  });

  it("has no entry for texts outside the table", () => {
    expect(englishText("Steam")).toBeUndefined();
    expect(englishText("Свернуть ")).toBeUndefined();
  });
});
