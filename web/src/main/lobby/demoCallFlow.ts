import type { Tab } from "../shell/navigationBar";
import type { Outcome } from "./demoRoomDirectory";
import { roomKind, type DemoCall } from "./rooms";

export const END_CALL_FIRST = "Сначала завершите текущий звонок";
export const COULD_NOT_JOIN = "Не удалось войти";

/** A way into a call: run once, when the entry procedure gets to it. */
export type CallEntry = () => Outcome<DemoCall>;

/** The part of the shell state that the ways in and out of a call change. */
export interface CallState {
  tab: Tab;
  call?: DemoCall;
  pending?: CallEntry;
  /** The open shell dialog's name, empty when none. */
  dialog: string;
  maxLibraryHidden: boolean;
}

/** What the toast does after a step: show a text, clear it, or stay. */
export type ToastChange = { show: string } | "clear" | undefined;

export interface CallStep {
  state: CallState;
  toast: ToastChange;
}

/** Side effects outside the state: the microphone and the directory's active key. */
export interface LeaveEffects {
  microphoneOff(): void;
  forgetActiveRoom(): void;
}

function tabAfterLeave(state: CallState): Tab {
  if (state.tab !== "lobby" || !state.call) return state.tab;
  const kind = roomKind(state.call.room.key);
  if (kind === "direct") return "messages";
  if (kind === "group") return "groups";
  return "home";
}

export function leaveDemoCall(state: CallState, effects: LeaveEffects): CallStep {
  effects.microphoneOff();
  effects.forgetActiveRoom();
  return {
    state: { ...state, tab: tabAfterLeave(state), call: undefined, maxLibraryHidden: false, dialog: "" },
    toast: "clear",
  };
}

export function enterDemoCall(
  state: CallState,
  entry: CallEntry,
  force: boolean,
  voiceModuleOpen: boolean,
  effects: LeaveEffects,
): CallStep {
  if (voiceModuleOpen) return { state, toast: { show: END_CALL_FIRST } };
  if (state.call && !force) return { state: { ...state, pending: entry, dialog: "switch" }, toast: undefined };
  const current = force ? leaveDemoCall(state, effects).state : state;
  const outcome = entry();
  if (!outcome.ok) return { state: current, toast: { show: outcome.message || COULD_NOT_JOIN } };
  return { state: { ...current, call: outcome.value, tab: "lobby", dialog: "" }, toast: "clear" };
}

/** "Завершить и перейти": the remembered entry runs forced, then is forgotten. */
export function confirmSwitch(state: CallState, voiceModuleOpen: boolean, effects: LeaveEffects): CallStep {
  const entry = state.pending;
  const cleared = { ...state, pending: undefined };
  if (!entry) return { state: { ...cleared, dialog: "" }, toast: undefined };
  const step = enterDemoCall(cleared, entry, true, voiceModuleOpen, effects);
  return { ...step, state: { ...step.state, pending: undefined } };
}

/** "Остаться": forget the entry and close the dialog. */
export function staySwitch(state: CallState): CallState {
  return { ...state, pending: undefined, dialog: "" };
}
