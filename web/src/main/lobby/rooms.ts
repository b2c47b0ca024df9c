import type { Persona, PurposeId } from "../catalogue/personas";

/** The creator of a room who has since left. */
export const NO_CREATOR = null;

export interface Room<P = Persona> {
  key: string;
  creator: string | typeof NO_CREATOR;
  title: string;
  description: string;
  capacity: number;
  purposes?: readonly PurposeId[];
  players: readonly P[];
  tags: readonly number[];
  open: boolean;
}

export type DemoRoom = Room<Persona>;

/** One vote per player: player id to app id. */
export type Votes = Readonly<Record<string, number>>;

/** The user's current demo call; `id` tells two calls in rooms with the same key apart. */
export interface DemoCall {
  id: number;
  room: DemoRoom;
  votes: Votes;
}

export interface RoomFilters {
  game: number;
  capacity: number;
  purpose?: PurposeId | "";
  min: number;
  max: number;
}

export const defaultRoomFilters: Readonly<RoomFilters> = { game: 0, capacity: 0, purpose: "", min: 18, max: 99 };

export interface AgedPlayer {
  age: number;
}

/** Whether a room may be listed under the filters. */
export function roomMatches(room: Room<AgedPlayer>, filters: RoomFilters): boolean {
  if (!room.open || room.players.length === 0 || room.players.length >= room.capacity) return false;
  if (filters.purpose && !(room.purposes ?? []).includes(filters.purpose)) return false;
  if (filters.game !== 0 && !room.tags.includes(filters.game)) return false;
  if (filters.capacity !== 0 && filters.capacity !== room.capacity) return false;
  return room.players.every((player) => player.age >= filters.min && player.age <= filters.max);
}

/** The filter button shows pressed for these; the game filter has its own button. */
export function filtersActive(filters: RoomFilters): boolean {
  return Boolean(filters.purpose) || filters.capacity !== 0 || filters.min !== 18 || filters.max !== 99;
}

export type RoomKind = "directory" | "own" | "group" | "direct";

export function roomKind(key: string): RoomKind {
  if (key === "own") return "own";
  if (key.startsWith("group-")) return "group";
  if (key.startsWith("direct-")) return "direct";
  return "directory";
}
