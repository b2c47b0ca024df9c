import { currentLanguage } from "../i18n";

/** Picks one of three already translated word forms for a count: Russian one/few/many, English one/other. */
export function pluralForm(n: number, one: string, few: string, many: string): string {
  const count = Math.abs(Math.trunc(n));
  if (currentLanguage() === "en") return count === 1 ? one : many;
  const lastTwo = count % 100;
  const last = count % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  if (last === 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}
