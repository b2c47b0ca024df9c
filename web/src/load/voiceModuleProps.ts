import type { ComponentType, VNode } from "preact";
import type { AudioChoices } from "../main/audio/audioChoices";
import type { Microphone } from "../main/audio/microphoneControl";
import type { Tab } from "../main/shell/navigationBar";

export type VoiceMode = "live" | "pair";

/** What the shell hands the voice module. */
export interface VoiceModuleProps {
  mode: VoiceMode;
  close: () => void;
  tab: Tab;
  setTab: (tab: Tab) => void;
  navigation: VNode;
  accountMenu: VNode;
  audio: AudioChoices;
  microphone: Microphone;
  paused: boolean;
  setAlias: (alias: string) => void;
  editProfile: () => void;
  /** The shell's demo rooms feed, which the module can show as its demo cards. */
  demoRoomsFeed?: VNode;
}

/** What the voice module's entry exports for the shell. */
export interface VoiceModuleEntry {
  VoiceModule: ComponentType<VoiceModuleProps>;
}
