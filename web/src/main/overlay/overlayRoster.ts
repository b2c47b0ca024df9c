// The one queue from the main page to the native roster: one hand-over in flight, lists made meanwhile collapse
// into the latest.
import { desktopBridge, invokeCommand } from "../../shared/bridge";
import type { OverlayPlayer } from "./overlayPlayers";

export const OVERLAY_WARNING = "Оверлей недоступен";

type Handover = (list: readonly OverlayPlayer[]) => Promise<unknown>;

function handOver(list: readonly OverlayPlayer[]): Promise<unknown> {
  const desktop = desktopBridge();
  const overlay = desktop?.overlay;
  if (typeof overlay === "function") return Promise.resolve(overlay.call(desktop, list));
  return invokeCommand("sync_overlay", { players: list });
}

export function createRosterQueue(send: Handover = handOver) {
  let pending: readonly OverlayPlayer[] | undefined;
  let inFlight = false;
  // Set once the page goes away: nothing may follow its empty list.
  let closed = false;

  const attempt = async (list: readonly OverlayPlayer[]) => {
    try {
      await send(list);
    } catch {
      console.warn(OVERLAY_WARNING);
    }
  };

  return {
    /** Resolves when the queue is drained, or at once when a hand-over is already running. */
    async send(list: readonly OverlayPlayer[]): Promise<void> {
      if (closed) return;
      pending = list;
      if (inFlight) return;
      inFlight = true;
      try {
        while (pending !== undefined && !closed) {
          const next = pending;
          pending = undefined;
          await attempt(next);
        }
      } finally {
        inFlight = false;
      }
    },
    /** For a page going away: the list goes out now and nothing queued follows it. */
    sendNow(list: readonly OverlayPlayer[]): void {
      pending = undefined;
      closed = true;
      void attempt(list);
    },
    /** The page came back from the history cache. */
    reopen(): void {
      closed = false;
    },
  };
}

const queue = createRosterQueue();

export function sendOverlayRoster(list: readonly OverlayPlayer[]): Promise<void> {
  return queue.send(list);
}

export function sendOverlayRosterNow(list: readonly OverlayPlayer[]): void {
  queue.sendNow(list);
}

export function reopenOverlayRoster(): void {
  queue.reopen();
}
