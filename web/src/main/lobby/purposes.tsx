import { purposeCatalogue, type PurposeId } from "../catalogue/personas";
import { translate } from "../i18n";

export function PurposePicker({ selected, choose }: { selected: readonly PurposeId[]; choose: (next: PurposeId[]) => void }) {
  return (
    <div class="purposePicker" role="group" aria-label={translate("Цель встречи")}>
      {purposeCatalogue.map((purpose) => {
        const on = selected.includes(purpose.id);
        return (
          <button
            key={purpose.id}
            type="button"
            aria-pressed={on}
            onClick={() => choose(on ? selected.filter((id) => id !== purpose.id) : [...selected, purpose.id])}
          >
            <span aria-hidden="true">{purpose.icon}</span>
            {translate(purpose.label)}
          </button>
        );
      })}
    </div>
  );
}

/** The room's purposes: all when `full`, else two and a count of the others. */
export function PurposeList({ selected, full = false }: { selected?: readonly PurposeId[]; full?: boolean }) {
  const chosen = (selected ?? []).flatMap((id) => purposeCatalogue.filter((purpose) => purpose.id === id));
  if (chosen.length === 0) return null;
  const shown = full || chosen.length <= 2 ? chosen : chosen.slice(0, 2);
  return (
    <div class="goalList" title={chosen.map((purpose) => translate(purpose.label)).join(" · ")}>
      {shown.map((purpose) => (
        <span key={purpose.id}>
          <span aria-hidden="true">{purpose.icon}</span> {translate(purpose.label)}
        </span>
      ))}
      {shown.length < chosen.length && <span>+{chosen.length - shown.length}</span>}
    </div>
  );
}
