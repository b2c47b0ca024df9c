import type { ComponentType, VNode } from "preact";
import { useEffect, useState } from "preact/hooks";
import { loadVoiceModule } from "../../load/voiceModule";
import { translate } from "../i18n";
import type { Tab } from "./navigationBar";

export type VoiceMode = "live" | "pair";

/** What the shell hands the voice module. */
export interface VoiceModuleProps {
  mode: VoiceMode;
  close: () => void;
  tab: Tab;
  setTab: (tab: Tab) => void;
  navigation: VNode;
  accountMenu: VNode;
  paused: boolean;
  setAlias: (alias: string) => void;
  editProfile: () => void;
}

interface VoiceModuleEntry {
  VoiceModule: ComponentType<VoiceModuleProps>;
}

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
