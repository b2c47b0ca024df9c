import { translate } from "../i18n";
import { PREFERENCE_DEFAULTS, sizeLimitOf, usePreference } from "../preferences";

export const SCALE_CHOICES = [
  { value: "16", name: "Минимальный" },
  { value: "19", name: "Компактный" },
  { value: "22", name: "Средний" },
  { value: "31", name: "Крупный · как раньше" },
] as const;

/** The size limit of the main window; takes effect at once through the size preference. */
export function ScaleChooser() {
  const [size, setSize] = usePreference("size", PREFERENCE_DEFAULTS.size);
  // The size in effect: a stored text that is not one of the offered sizes reads as the default.
  const shown = String(sizeLimitOf(size));
  return (
    <label class="stack">
      <span>{translate("Масштаб в большом окне")}</span>
      <select
        value={shown}
        onChange={(event) => {
          const select = event.currentTarget;
          try {
            setSize(select.value);
          } catch {
            // A refused write leaves the size as it was; nothing renders again, so the list shows it here.
            select.value = shown;
          }
        }}
      >
        {SCALE_CHOICES.map(({ value, name }) => (
          <option key={value} value={value}>
            {translate(name)}
          </option>
        ))}
      </select>
    </label>
  );
}
