import { currentLanguage, translate } from "../i18n";

export function localeOf(): string {
  return currentLanguage() === "en" ? "en-GB" : "ru-RU";
}

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** The key that groups lines into day blocks: the local date, or one key for lines without a time. */
export function dayKey(created: number | undefined): string {
  if (created === undefined) return "legacy";
  const date = new Date(created * 1000);
  return `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
}

export function dayLabel(created: number | undefined, now: Date): string {
  if (created === undefined) return translate("Ранее");
  const date = new Date(created * 1000);
  if (sameDay(date, now)) return translate("Сегодня");
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (sameDay(date, yesterday)) return translate("Вчера");
  return date.toLocaleDateString(localeOf(), {
    day: "numeric",
    month: "long",
    ...(date.getFullYear() !== now.getFullYear() ? { year: "numeric" } : {}),
  });
}

export function clockText(created: number): string {
  const date = new Date(created * 1000);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

export function fullDateText(created: number): string {
  return new Date(created * 1000).toLocaleString(localeOf());
}
