// Loads the voice module on first use. The build's preload step puts the module's scripts and style
// sheets into the page first (skipping those already there) and waits for its style sheets.
export type VoiceModule = typeof import("../pilot/index");

let pending: Promise<VoiceModule> | undefined;

export function loadVoiceModule(): Promise<VoiceModule> {
  pending ??= import("../pilot/index").catch((error: unknown) => {
    // A failed load (for example a preload error) may succeed on the next attempt.
    pending = undefined;
    throw error;
  });
  return pending;
}
