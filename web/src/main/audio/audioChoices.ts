import { useMemo, useState } from "preact/hooks";
import { PREFERENCE_DEFAULTS, usePreference } from "../preferences";

/** Whether the user hears calls, and whether the microphone turns on when the next call connects. */
export interface AudioChoices {
  sound: boolean;
  listen(on: boolean): void;
  startWithMic: boolean;
  prepareMic(flag: boolean): void;
}

export function useAudioChoices(): AudioChoices {
  const [playback, setPlayback] = usePreference("playback", PREFERENCE_DEFAULTS.playback);
  const [startWithMic, prepareMic] = useState(false);
  return useMemo(
    () => ({
      sound: playback === "on",
      listen: (on: boolean) => {
        try {
          setPlayback(on ? "on" : "off");
        } catch {
          // A refused write leaves playback as it was.
        }
      },
      startWithMic,
      prepareMic,
    }),
    [playback, startWithMic],
  );
}
