// The session's toast: one line, the first that applies, or none.
import { translate } from "../../main/i18n";
import { TEXTS } from "./sessionTexts";

export interface ToastState {
  message: string;
  outputError: string;
  unavailable: boolean;
  recovering: boolean;
  confirming: boolean;
}

/** The first text that applies, or "" when the toast is hidden. */
export function toastText(state: ToastState): string {
  if (state.message) return state.message;
  if (state.outputError) return state.outputError;
  if (state.unavailable) return translate(TEXTS.unavailable);
  if (state.recovering) return translate(TEXTS.recovering);
  if (state.confirming) return translate(TEXTS.confirming);
  return "";
}
