import { useEffect, useRef } from "preact/hooks";
import { PREFERENCE_DEFAULTS, usePreference } from "../preferences";
import { playSound, type SoundName } from "./outputSink";

function useSoundChoices(): { on: boolean; output: string } {
  const [playback] = usePreference("playback", PREFERENCE_DEFAULTS.playback);
  const [output] = usePreference("output", PREFERENCE_DEFAULTS.output);
  return { on: playback === "on", output };
}

/** Rings while `ringing`; restarts from the beginning when playback or the output device changes. */
export function useRingTone(ringing: boolean): void {
  const { on, output } = useSoundChoices();
  useEffect(() => {
    if (!ringing || !on) return undefined;
    return playSound("incoming", output);
  }, [ringing, on, output]);
}

/** In no room: null, absent or false. In a room: its key, or true. */
export type RoomValue = string | boolean | null | undefined;

const inRoom = (room: RoomValue) => room !== null && room !== undefined && room !== false && room !== "";

/**
 * Plays the entry sound when the user enters a room and the exit sound when the user leaves it; moving from
 * one room to another plays only the entry sound. One sound at a time; a change of playback or output stops it.
 */
export function useRoomSounds(room: RoomValue): void {
  const { on, output } = useSoundChoices();
  const slot = useRef<(() => void) | undefined>(undefined);
  const shown = useRef<{ room: RoomValue; on: boolean; output: string } | undefined>(undefined);
  const latest = useRef({ on, output });
  latest.current = { on, output };

  const play = (name: SoundName) => {
    slot.current?.();
    slot.current = latest.current.on ? playSound(name, latest.current.output) : undefined;
  };

  useEffect(() => {
    const before = shown.current;
    shown.current = { room, on, output };
    if (before && (before.on !== on || before.output !== output)) {
      slot.current?.();
      slot.current = undefined;
    }
    const was = before?.room;
    if (inRoom(was) && (!inRoom(room) || was !== room)) play("lobby-exit");
    if (inRoom(room) && (!inRoom(was) || was !== room)) play("lobby-enter");
  }, [room, on, output]);

  useEffect(
    () => () => {
      if (inRoom(shown.current?.room)) play("lobby-exit");
    },
    [],
  );
}
