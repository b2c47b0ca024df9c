import { createContext, type VNode } from "preact";
import { useContext } from "preact/hooks";
import type { Persona } from "../catalogue/personas";
import type { DemoRoom } from "./rooms";

// Pieces that other parts of the pages provide. Each stays empty until its part is there; the lobby then
// leaves that piece out rather than imitating it.

export interface MicrophoneSlot {
  on: boolean;
  speaking: boolean;
  off(): void;
  /** Carries the voice-wave styles of the user's seat area. */
  waveRef?: (element: HTMLElement | null) => void;
}

export interface VolumeSliderProps {
  name: string;
  value: number;
  change: (level: number) => void;
}

export interface InterestResult {
  rooms: DemoRoom[];
  tabs?: VNode;
  notice?: VNode;
  /** Interest label and matched games of a room. */
  reason?: (room: DemoRoom) => { label: string; games: readonly number[] } | undefined;
  /** True while the interest tab is in force and the user has a Steam link. */
  steamLinked?: boolean;
}

export interface LobbySlots {
  microphone?: MicrophoneSlot;
  /** Told the current call's identity (undefined without a call), so entering and leaving sound. */
  roomSound?: (call: string | undefined) => void;
  safetyNotice?: (compact: boolean) => VNode;
  /** Outgoing chat rule: a text with a link that is not allowed comes back blocked. */
  outgoingText?: (text: string) => string;
  /** How a stored chat text shows. */
  displayText?: (text: string) => string;
  volumeSlider?: (props: VolumeSliderProps) => VNode;
  /** A hook: called on every drawing of the feed. */
  interestMatching?: (rooms: DemoRoom[], table: boolean, frontToStart: () => void, openOwnProfile: () => void) => InterestResult;
  recentGames?: () => readonly number[];
  openStore?: (appId: number) => Promise<void>;
  steamCollection?: (kind: "sale" | "coop") => VNode;
  giftDialog?: (appId: number, recipient: Persona, close: () => void) => VNode;
  roomInvites?: (editProfile: () => void) => VNode;
  directMessage?: (persona: Persona["id"]) => void;
}

export const LobbySlotsContext = createContext<LobbySlots>({});

export function useLobbySlots(): LobbySlots {
  return useContext(LobbySlotsContext);
}
