import type { DemoRoom, RoomFilters } from "./rooms";
import { roomKind, roomMatches } from "./rooms";

export const TABLE_PAGE_SIZE = 50;

/** The own room or group channel first, then the directory; each only while it matches the filters. */
export function shownRooms(current: DemoRoom | undefined, directory: readonly DemoRoom[], filters: RoomFilters): DemoRoom[] {
  const front = current && (roomKind(current.key) === "own" || roomKind(current.key) === "group") ? [current] : [];
  return [...front, ...directory].filter((room) => roomMatches(room, filters));
}

export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / TABLE_PAGE_SIZE));
}

export function pageRows<T>(rows: readonly T[], page: number): T[] {
  return rows.slice(page * TABLE_PAGE_SIZE, (page + 1) * TABLE_PAGE_SIZE);
}

export function frontIndex(position: number, count: number): number {
  return count === 0 ? 0 : ((position % count) + count) % count;
}

export type AgeCheck = { ok: true; min: number; max: number } | { ok: false };

/** The ages of the filter form: whole numbers within 18..99, From not above To. */
export function checkAges(fromText: string, toText: string): AgeCheck {
  const whole = /^\d+$/;
  if (!whole.test(fromText.trim()) || !whole.test(toText.trim())) return { ok: false };
  const min = Number(fromText);
  const max = Number(toText);
  if (min < 18 || max > 99 || min > max) return { ok: false };
  return { ok: true, min, max };
}
