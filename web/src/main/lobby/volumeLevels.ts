import { createContext } from "preact";
import { useCallback, useContext, useState } from "preact/hooks";

export interface VolumeLevels {
  level(person: string): number;
  change(person: string, level: number): void;
}

export const VolumeLevelsContext = createContext<VolumeLevels>({ level: () => 100, change: () => {} });

/** The shell's per-person playback levels; a person without an entry is at 100. */
export function useVolumeLevelState(): VolumeLevels {
  const [levels, setLevels] = useState<Readonly<Record<string, number>>>({});
  const change = useCallback((person: string, level: number) => setLevels((old) => ({ ...old, [person]: level })), []);
  return { level: (person) => levels[person] ?? 100, change };
}

export function useVolumeLevels(): VolumeLevels {
  return useContext(VolumeLevelsContext);
}
