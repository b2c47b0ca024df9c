import { readStored } from "../preferences";

export type Gender = "male" | "female" | "other" | "private";

export interface WelcomeRecord {
  age: number;
  gender: Gender;
}

export const WELCOME_KEY = "intro.v1";

/** Gender choices in the order they are offered; labels are translated when shown. */
export const genderLabels: ReadonlyArray<readonly [Gender, string]> = [
  ["male", "Мужской"],
  ["female", "Женский"],
  ["other", "Другой"],
  ["private", "Не указывать"],
];

export function isGender(value: unknown): value is Gender {
  return genderLabels.some(([gender]) => gender === value);
}

export function isAdultAge(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 18 && value <= 99;
}

/** The record in a stored text, or null for anything unreadable or out of range. Extra members are ignored. */
export function parseWelcomeRecord(text: string | null): WelcomeRecord | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text || "null");
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
  const { age, gender } = parsed as Record<string, unknown>;
  return isAdultAge(age) && isGender(gender) ? { age, gender } : null;
}

export function readWelcomeRecord(): WelcomeRecord | null {
  return parseWelcomeRecord(readStored(WELCOME_KEY));
}

/** Exactly the two members, age first, the age as a number. */
export function welcomeRecordText(record: WelcomeRecord): string {
  return JSON.stringify({ age: record.age, gender: record.gender });
}

export const AGE_ERROR = "Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.";
export const GENDER_ERROR = "Выберите вариант в поле «Пол».";
export const SAVE_ERROR = "Не удалось сохранить данные на устройстве.";

/** Checks what the form holds; errors are the Russian texts, translated when shown. */
export function checkWelcomeForm(ageText: string, gender: string): WelcomeRecord | { error: string } {
  const age = ageText.trim() === "" ? Number.NaN : Number(ageText);
  if (!isAdultAge(age)) return { error: AGE_ERROR };
  if (!isGender(gender)) return { error: GENDER_ERROR };
  return { age, gender };
}
