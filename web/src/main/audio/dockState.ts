/** What the two dock buttons show; texts are the Russian keys, translated where shown. */
export interface DockState {
  sound: { label: string; pressed: boolean };
  mic: { label: string; withHint: boolean; pressed: boolean; disabled: boolean; icon: "loader" | "mic" | "off" };
  hint: boolean;
}

export interface DockInputs {
  sound: boolean;
  startWithMic: boolean;
  mic: boolean;
  pending: boolean;
  connected: boolean;
  recovering: boolean;
}

export function dockState({ sound, startWithMic, mic, pending, connected, recovering }: DockInputs): DockState {
  const active = mic || startWithMic;
  return {
    sound: { label: sound ? "Выключить звук" : "Включить звук", pressed: sound },
    mic: {
      label: pending ? "Отменить включение микрофона" : active ? "Выключить микрофон" : "Включить микрофон",
      withHint: !connected,
      pressed: active,
      disabled: recovering && !mic && !pending,
      icon: pending ? "loader" : active ? "mic" : "off",
    },
    hint: startWithMic && !connected,
  };
}

export type DockPress = "arm" | "disarm" | "toggle";

/** Before a call a press only arms or disarms the microphone for the join; in a call it switches it. */
export function micPress(connected: boolean, startWithMic: boolean): DockPress {
  if (connected) return "toggle";
  return startWithMic ? "disarm" : "arm";
}
