import type { ComponentChildren } from "preact";
import { useEffect } from "preact/hooks";
import { HeadphoneOff, Headphones, LoaderCircle, Mic, MicOff } from "lucide-preact";
import { translate } from "../i18n";
import type { AudioChoices } from "./audioChoices";
import { dockState, micPress } from "./dockState";
import type { Microphone } from "./microphoneControl";

export interface AudioDockProps {
  audio: AudioChoices;
  mic: Microphone;
  connected: boolean;
  /** Drawn after the buttons: the account menu. */
  children?: ComponentChildren;
  onListen?: (on: boolean) => void;
  onMic?: () => void;
  recovering?: boolean;
}

/** The two always-present audio buttons above the account menu. */
export function AudioDock({ audio, mic, connected, children, onListen, onMic, recovering = false }: AudioDockProps) {
  const state = dockState({
    sound: audio.sound,
    startWithMic: audio.startWithMic,
    mic: mic.mic,
    pending: mic.pending,
    connected,
    recovering,
  });

  // An armed microphone turns on once, when the call connects.
  useEffect(() => {
    if (!connected || !audio.startWithMic) return;
    audio.prepareMic(false);
    if (!mic.mic && !mic.pending) mic.toggle();
  }, [connected, audio.startWithMic]);

  const soundLabel = translate(state.sound.label);
  const micLabel = translate(state.mic.label);
  const MicIcon = state.mic.icon === "loader" ? LoaderCircle : state.mic.icon === "mic" ? Mic : MicOff;

  return (
    <div class="accountDock">
      <div class="audioDock" role="group" aria-label={translate("Микрофон и наушники")}>
        <button
          type="button"
          class="round"
          aria-label={soundLabel}
          title={`${soundLabel} ${translate("в наушниках и динамиках")}`}
          aria-pressed={state.sound.pressed}
          onClick={() => {
            const next = !audio.sound;
            audio.listen(next);
            onListen?.(next);
          }}
        >
          {audio.sound ? <Headphones aria-hidden="true" /> : <HeadphoneOff aria-hidden="true" />}
        </button>
        <button
          type="button"
          class="round"
          aria-label={micLabel}
          title={state.mic.withHint ? `${micLabel} ${translate("при входе в звонок")}` : micLabel}
          aria-pressed={state.mic.pressed}
          disabled={state.mic.disabled}
          onClick={() => {
            const press = micPress(connected, audio.startWithMic);
            if (press === "toggle") {
              onMic?.();
              mic.toggle();
            } else {
              audio.prepareMic(press === "arm");
            }
          }}
        >
          <MicIcon aria-hidden="true" class={state.mic.icon === "loader" ? "animate-spin" : undefined} />
        </button>
      </div>
      {state.hint && <p class="micHint">{translate("Микрофон включится при входе")}</p>}
      {children}
    </div>
  );
}
