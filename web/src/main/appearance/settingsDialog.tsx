import type { ComponentChildren } from "preact";
import { translate } from "../i18n";
import { AudioSettingsView } from "../audio/audioSettingsView";
import type { Microphone } from "../audio/microphoneControl";
import { SafetyNotice } from "../links/safetyNotice";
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

/** Content of the shell's "settings" dialog. */
export function SettingsDialog({ mic, children }: { mic: Microphone; children?: ComponentChildren }) {
  return (
    <div class="stack">
      <AudioSettingsView mic={mic}>
        <ScaleChooser />
      </AudioSettingsView>
      <SafetyNotice compact />
      <p>
        {translate(
          "Над аватаром можно заранее выбрать, как войти в звонок. До входа микрофон не записывает звук. Для разговора через сервер откройте «Живые комнаты» или «Звонок по коду».",
        )}
      </p>
      <p>
        {translate(
          "В демо используются вымышленные участники и библиотеки Steam. Личные сообщения и каналы сохраняются на этом устройстве. Чат звонка очищается при выходе.",
        )}
      </p>
      {children}
    </div>
  );
}
