import { useState } from "preact/hooks";
import { purposeCatalogue, type PurposeId } from "../catalogue/personas";
import { pluralForm } from "../catalogue/pluralForm";
import { translate } from "../i18n";
import { checkAges } from "./feedRules";
import { SEAT_CHOICES } from "./roomFormRules";
import { defaultRoomFilters, type RoomFilters } from "./rooms";

const ageText = (age: number) => (age === 0 ? "" : String(age));

export interface RoomFilterFormProps {
  filters: RoomFilters;
  live: boolean;
  update: (filters: RoomFilters) => void;
}

/** Edits a working copy; the filters change only on "Применить" or "Сбросить фильтры". */
export function RoomFilterForm({ filters, live, update }: RoomFilterFormProps) {
  const [capacity, setCapacity] = useState(filters.capacity);
  const [purpose, setPurpose] = useState<PurposeId | "">(filters.purpose ?? "");
  const [from, setFrom] = useState(ageText(filters.min));
  const [to, setTo] = useState(ageText(filters.max));
  const fromNumber = Number(from) || 18;
  const toNumber = Number(to) || 99;

  return (
    <form
      class="stack"
      onSubmit={(event) => {
        event.preventDefault();
        if (live) {
          update({ ...filters, capacity, purpose });
          return;
        }
        const ages = checkAges(from, to);
        if (!ages.ok) return;
        update({ ...filters, capacity, purpose, min: ages.min, max: ages.max });
      }}
    >
      <label class="stack">
        <span>{translate("Вместимость")}</span>
        <select value={String(capacity)} onChange={(event) => setCapacity(Number(event.currentTarget.value))}>
          <option value="0">{translate("Любая")}</option>
          {SEAT_CHOICES.map((seats) => (
            <option key={seats} value={String(seats)}>
              {`${seats} ${pluralForm(seats, translate("место"), translate("места"), translate("мест"))}`}
            </option>
          ))}
        </select>
      </label>
      <label class="stack">
        <span>{translate("Цель встречи")}</span>
        <select value={purpose} onChange={(event) => setPurpose(event.currentTarget.value as PurposeId | "")}>
          <option value="">{translate("Любая")}</option>
          {purposeCatalogue.map((goal) => (
            <option key={goal.id} value={goal.id}>{`${goal.icon} ${translate(goal.label)}`}</option>
          ))}
        </select>
      </label>
      {!live && (
        <fieldset class="ageRange">
          <legend>{translate("Возраст участников · только 18+")}</legend>
          <div>
            <label class="stack">
              <span>{translate("От")}</span>
              <input type="number" name="min" required step={1} min={18} max={Math.min(99, toNumber)} value={from} onInput={(event) => setFrom(event.currentTarget.value)} />
            </label>
            <label class="stack">
              <span>{translate("До")}</span>
              <input type="number" name="max" required step={1} min={Math.max(18, fromNumber)} max={99} value={to} onInput={(event) => setTo(event.currentTarget.value)} />
            </label>
          </div>
        </fieldset>
      )}
      <button type="submit" class="gold">
        {translate("Применить")}
      </button>
      <button type="button" onClick={() => update({ ...defaultRoomFilters })}>
        {translate("Сбросить фильтры")}
      </button>
    </form>
  );
}
