import { Crown, Info, Star } from "lucide-preact";
import { demoRatings, type PersonaId } from "../catalogue/personas";
import { ratingText, validRating } from "../catalogue/ratings";
import { translate } from "../i18n";

export interface RatingRecord {
  rating?: unknown;
  reviews?: number;
}

function plain(value: number): string {
  return String(Math.round(value * 100) / 100);
}

export function starScoreLabel(person: RatingRecord | undefined, demo: PersonaId | undefined): string {
  const value = demo ? demoRatings[demo] : validRating(person?.rating);
  if (value === undefined) return translate("Нет оценок");
  const tail = demo ? ` · ${translate("Демо")}` : ` · ${translate("Оценок")} ${person?.reviews ?? 0}`;
  return `${translate("Рейтинг")} ${plain(value)} / 5${tail}`;
}

/** A star, filled when rated, and the rating with one decimal. */
export function StarScore({ person, demo }: { person?: RatingRecord; demo?: PersonaId }) {
  const value = demo ? demoRatings[demo] : validRating(person?.rating);
  const label = starScoreLabel(person, demo);
  return (
    <span class="starScore" title={label} aria-label={label} role="img">
      <Star aria-hidden="true" fill={value === undefined ? "none" : "currentColor"} />
      {ratingText(value)}
    </span>
  );
}

export function CreatorMark() {
  const label = translate("Создатель лобби");
  return (
    <span class="creatorMark" role="img" title={label} aria-label={label}>
      <Crown aria-hidden="true" fill="currentColor" />
    </span>
  );
}

export function RoomDetailsButton({ open, title }: { open: () => void; title?: string }) {
  const label = title ? `${translate("О комнате")} · ${title}` : translate("О комнате");
  return (
    <button type="button" class="plain roomMore" aria-haspopup="dialog" title={label} aria-label={label} onClick={open}>
      <Info aria-hidden="true" />
    </button>
  );
}
