import { languageOf, readStored, subscribePreferences, type Language } from "../preferences";
import { englishText } from "./table";

let language: Language = languageOf(readStored("language"));

// Registered when the script starts, before any view subscribes, so views that render again after a change
// already see the new language.
subscribePreferences(() => {
  language = languageOf(readStored("language"));
});

export function currentLanguage(): Language {
  return language;
}

/** The English text of a Russian display text when the page is in English; otherwise the text itself. */
export function translate(text: string): string {
  if (language !== "en") return text;
  return englishText(text) ?? text;
}

/**
 * What a field that was filled with the translation of `source` saves: the source itself while the field
 * still reads as it was filled (so the text goes on following the language), else what the user typed.
 */
export function editedOrSource(typed: string, filled: string, source: string): string {
  return typed.trim() === filled.trim() ? source : typed.trim();
}
