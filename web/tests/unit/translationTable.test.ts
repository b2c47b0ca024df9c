import { describe, expect, it } from "vitest";
import { steamCommunityHost, supportEmail } from "../../src/main/platform/deploymentSettings";
import {
  BLOCKED_ACCESS_TEXT,
  STEAM_LINK_ERROR,
  TRANSLATION_ENTRIES,
  buildTable,
  englishText,
} from "../../src/main/i18n/table";
import { gameBlurbs } from "../../src/main/steam/gameBlurbs";

const CYRILLIC = /[\u0400-\u04FF]/;

// The catalogue games' descriptions as the previews must read them, in both languages, by app id.
const gameDescriptions: ReadonlyArray<readonly [number, string, string]> = [
  [3241660, "Вынесите хрупкие ценности из заброшенных зданий. Тише, монстры слышат вас.", "Carry fragile valuables out of abandoned buildings. Keep quiet, the monsters can hear you."],
  [1966720, "Собирайте металлолом на заброшенных лунах и успейте вернуться на корабль до темноты.", "Collect scrap on abandoned moons and make it back to your ship before dark."],
  [739630, "Ищите улики в доме с привидениями, чтобы вместе определить вид призрака.", "Search a haunted house for clues and identify the ghost together."],
  [2881650, "Спуститесь в Старый мир с камерой. Снимите чудовищ и вернитесь с записью.", "Take a camera into the Old World. Film monsters and bring the footage back."],
  [1509960, "Кооперативные головоломки, где даже до ключа не добраться без помощи друзей.", "Solve co-op puzzles where even reaching a key takes teamwork."],
  [105600, "Стройте поселение, исследуйте пещеры и сражайтесь с боссами в двухмерном мире.", "Build a settlement, explore caves and fight bosses in a 2D world."],
  [648800, "Превратите маленький плот в плавучий дом. Вылавливайте припасы и отбивайтесь от акул.", "Turn a tiny raft into a floating home. Fish for supplies and fend off sharks."],
  [892970, "Исследуйте земли викингов, стройте драккары и побеждайте древних чудовищ.", "Explore Viking lands, build longships and defeat ancient beasts."],
  [570, "Две команды по пять героев сражаются за линии и пытаются разрушить вражескую крепость.", "Two teams of five heroes battle for lanes and try to destroy the enemy Ancient."],
  [730, "Тактические матчи, где важны точная стрельба, экономика и командная игра.", "Play tactical matches that reward precise aim, smart spending and teamwork."],
  [413150, "Превратите заброшенную ферму в уютное хозяйство. Выращивайте урожай, рыбачьте и исследуйте шахты.", "Restore an abandoned farm. Grow crops, go fishing and explore the mines."],
  [322330, "Добывайте еду и разводите костёр до наступления ночи в странном мире Теней.", "Find food and build a fire before night falls in a strange world of shadows."],
  [548430, "Команда космических дворфов добывает руду в разрушаемых пещерах, полных жуков.", "Space dwarves mine ore in destructible caves crawling with bugs."],
  [252490, "Собирайте ресурсы и стройте базу на острове, где опасны и природа, и другие игроки.", "Gather resources and build a base on an island where nature and other players threaten your survival."],
];

// The rest of what the game previews and their action panel say.
const previewTexts: ReadonlyArray<readonly [string, string]> = [
  ["Загружаем из Steam…", "Loading from Steam…"],
  ["· кадр", "· screenshot"],
  ["Скриншоты Steam сейчас недоступны", "Steam screenshots are unavailable"],
  ["Перейти в магазин Steam", "View on Steam"],
  ["Голосовать", "Vote"],
  ["Не удалось открыть магазин.", "Couldn’t open the store."],
  ["Голосование доступно для общих игр.", "You can only vote for games everyone owns."],
];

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

  it.each(gameDescriptions)("game %i is described as %j, in English %j", (appId, russian, english) => {
    expect(gameBlurbs.get(appId)).toBe(russian);
    expect(englishText(russian)).toBe(english);
  });

  it("describes exactly the catalogue games of that list", () => {
    expect([...gameBlurbs.keys()].sort()).toEqual(gameDescriptions.map(([appId]) => appId).sort());
  });

  it.each(previewTexts)("preview text %j reads %j", (russian, english) => {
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
