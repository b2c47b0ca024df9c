import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import { loadVoiceModule } from "../../load/voiceModule";
import type { VoiceModuleEntry, VoiceModuleProps } from "../../load/voiceModuleProps";
import { translate } from "../i18n";

type Loaded = { state: "loading" } | { state: "ready"; View: ComponentType<VoiceModuleProps> } | { state: "failed" };

let ready: ComponentType<VoiceModuleProps> | undefined;

/** Shows the voice module once its code has arrived; a failed fetch offers a way back and is tried anew next time. */
export function VoiceModuleHost(props: VoiceModuleProps & { load?: () => Promise<VoiceModuleEntry> }) {
  const { load = loadVoiceModule, ...moduleProps } = props;
  const [loaded, setLoaded] = useState<Loaded>(() => (ready ? { state: "ready", View: ready } : { state: "loading" }));

  useEffect(() => {
    if (loaded.state !== "loading") return;
    let current = true;
    load().then(
      (entry) => {
        if (typeof entry.VoiceModule !== "function") throw new Error("Voice module without a view");
        ready = entry.VoiceModule;
        if (current) setLoaded({ state: "ready", View: entry.VoiceModule });
      },
    ).catch(() => {
      if (current) setLoaded({ state: "failed" });
    });
    return () => {
      current = false;
    };
  }, [loaded.state, load]);

  if (loaded.state === "ready") return <loaded.View {...moduleProps} />;
  if (loaded.state === "failed") {
    return (
      <div class="p-8 stack" role="alert">
        <p>{translate("Не удалось подключиться. Проверьте сеть и попробуйте снова.")}</p>
        <button type="button" class="gold" onClick={moduleProps.close}>
          {translate("Вернуться")}
        </button>
      </div>
    );
  }
  return <p class="p-8">{translate("Подключаем голосовой модуль…")}</p>;
}
