// Which members the overlay shows when a room has more than it can hold.
import type { Wave } from "../audio/speakerWaves";

export type { Wave };

export interface OverlayPlayer {
  id: string;
  name: string;
  avatar?: string;
  /** Volume, pulse, body, air; absent while the member is silent. */
  wave?: Wave;
}

export const OVERLAY_LIMIT = 10;
export const RECENT_SPEAKER_MS = 1600;

function rank(player: OverlayPlayer, lastSpoke: ReadonlyMap<string, number>, now: number): number {
  if (player.wave) return 2;
  const spoke = lastSpoke.get(player.id);
  return spoke !== undefined && now - spoke < RECENT_SPEAKER_MS ? 1 : 0;
}

/**
 * At most ten records. A speaker beyond the first ten displaces the last silent one of them, else the last recent
 * speaker; a recent speaker displaces only a silent one. Speakers' last-spoke times are set to `now`.
 */
export function pickOverlayPlayers(
  records: readonly OverlayPlayer[],
  lastSpoke: Map<string, number>,
  now: number,
): OverlayPlayer[] {
  if (records.length <= OVERLAY_LIMIT) return [...records];
  for (const record of records) if (record.wave) lastSpoke.set(record.id, now);
  const slots = records.slice(0, OVERLAY_LIMIT);
  const ranks = slots.map((slot) => rank(slot, lastSpoke, now));
  for (const record of records.slice(OVERLAY_LIMIT)) {
    const r = rank(record, lastSpoke, now);
    let bound = r;
    let chosen = -1;
    for (let i = OVERLAY_LIMIT - 1; i >= 0 && bound > 0; i--) {
      if (ranks[i] < bound) {
        chosen = i;
        bound = ranks[i];
      }
    }
    if (chosen >= 0) {
      slots[chosen] = record;
      ranks[chosen] = r;
    }
  }
  return slots;
}
