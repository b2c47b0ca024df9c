import type { ComponentChildren } from "preact";
import { translate } from "../i18n";
import { AudioSettingsView } from "../audio/audioSettingsView";
import type { Microphone } from "../audio/microphoneControl";
import { SafetyNotice } from "../links/safetyNotice";

/** Content of the shell's "settings" dialog. */
export function SettingsDialog({ mic, children }: { mic: Microphone; children?: ComponentChildren }) {
  return (
    <div class="stack">
      <AudioSettingsView mic={mic} />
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
