// One Steam section of the game vote panel: games on sale, or new co-op releases.
import { useEffect, useState } from "preact/hooks";
import { ExternalLink } from "lucide-preact";
import { currentLanguage, translate } from "../i18n";
import type { Language } from "../preferences";
import { loadCollection, type CollectionItem } from "./collections";
import { steamStore } from "./steamStore";

/** A release date in the page's language: day and year as numbers, the month's short name. */
export function releaseDate(text: string, language: Language): string {
  return new Date(Date.parse(text)).toLocaleDateString(language === "en" ? "en-GB" : "ru-RU", {
    day: "numeric",
    month: "short",
    year: "numeric",
  });
}

export function SteamCollection({ sale }: { sale: boolean }) {
  const [items, setItems] = useState<CollectionItem[] | undefined>(undefined);
  const [failed, setFailed] = useState(false);
  const language = currentLanguage();

  useEffect(() => {
    // An answer counts only while this view still shows the list it asked for.
    let current = true;
    setItems(undefined);
    setFailed(false);
    loadCollection(sale).then(
      (answer) => current && setItems(answer),
      () => current && setFailed(true),
    );
    return () => {
      current = false;
    };
  }, [sale]);

  const line = failed
    ? "Steam сейчас недоступен. Попробуйте позже."
    : items
      ? "Подборка Steam · доступность зависит от региона"
      : "Загружаем из Steam…";
  return (
    <div class="steamList">
      <small>{translate(line)}</small>
      {items?.map((item) => (
        <button key={item.id} type="button" title={item.title} onClick={() => steamStore.store(item.id).catch(() => setFailed(true))}>
          <span class="collectionTitle">{item.title}</span>
          <b>{sale ? item.detail : releaseDate(item.detail, language)}</b>
          <ExternalLink aria-hidden="true" />
        </button>
      ))}
    </div>
  );
}
