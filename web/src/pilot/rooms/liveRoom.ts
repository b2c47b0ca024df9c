// The live room record as the service sends it, read defensively: a field of the wrong kind counts as absent.
import { purposeCatalogue, type PurposeId } from "../../main/catalogue/personas";

export interface LivePlayer {
  id: string;
  name: string;
  rating?: number;
  reviews?: number;
}

export interface RoomMessage {
  id: string;
  name: string;
  text: string;
}

export interface LiveRoom {
  key: string;
  title: string;
  description: string;
  /** Steam app ids; only unsigned 32-bit integers are kept. */
  tags: readonly number[];
  purposes: readonly PurposeId[];
  capacity: number;
  players: readonly LivePlayer[];
  creator: string | null;
  owner?: string;
  canManage?: boolean;
  canInvite?: boolean;
  open: boolean;
  group?: string;
  direct?: boolean;
  /** Player uid to app id. */
  votes: Readonly<Record<string, number>>;
  randomGame?: number;
  messages: readonly RoomMessage[];
}

type Fields = Record<string, unknown>;

function isFields(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A Steam app id: an unsigned 32-bit integer. */
export function isAppId(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 0xffff_ffff;
}

const text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const flag = (value: unknown): boolean | undefined => (typeof value === "boolean" ? value : undefined);
const finite = (value: unknown): number | undefined => (typeof value === "number" && Number.isFinite(value) ? value : undefined);
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const purposeIds: ReadonlySet<string> = new Set(purposeCatalogue.map((purpose) => purpose.id));

function readPlayer(value: unknown): LivePlayer | undefined {
  if (!isFields(value)) return undefined;
  const id = text(value.id);
  if (id === undefined) return undefined;
  const rating = finite(value.rating);
  const reviews = finite(value.reviews);
  return {
    id,
    name: text(value.name) ?? "",
    ...(rating === undefined ? {} : { rating }),
    ...(reviews === undefined ? {} : { reviews }),
  };
}

function readMessage(value: unknown): RoomMessage | undefined {
  if (!isFields(value)) return undefined;
  const id = text(value.id) ?? (finite(value.id) === undefined ? undefined : String(value.id));
  const body = text(value.text);
  if (id === undefined || body === undefined) return undefined;
  return { id, name: text(value.name) ?? "", text: body };
}

function readVotes(value: unknown): Record<string, number> {
  if (!isFields(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, number] => isAppId(entry[1])));
}

const present = <T>(value: T | undefined): value is T => value !== undefined;

/** A room record, or undefined when it has no text `key`. */
export function readLiveRoom(value: unknown): LiveRoom | undefined {
  if (!isFields(value)) return undefined;
  const key = text(value.key);
  if (key === undefined) return undefined;
  const owner = text(value.owner);
  const canManage = flag(value.canManage);
  const canInvite = flag(value.canInvite);
  const group = text(value.group);
  const direct = flag(value.direct);
  const randomGame = isAppId(value.randomGame) ? value.randomGame : undefined;
  return {
    key,
    title: text(value.title) ?? "",
    description: text(value.description) ?? "",
    tags: list(value.tags).filter(isAppId),
    purposes: list(value.purposes).filter((id): id is PurposeId => typeof id === "string" && purposeIds.has(id)),
    capacity: finite(value.capacity) ?? 0,
    players: list(value.players).map(readPlayer).filter(present),
    creator: text(value.creator) ?? null,
    open: flag(value.open) ?? false,
    votes: readVotes(value.votes),
    messages: list(value.messages).map(readMessage).filter(present),
    ...(owner === undefined ? {} : { owner }),
    ...(canManage === undefined ? {} : { canManage }),
    ...(canInvite === undefined ? {} : { canInvite }),
    ...(group === undefined ? {} : { group }),
    ...(direct === undefined ? {} : { direct }),
    ...(randomGame === undefined ? {} : { randomGame }),
  };
}

/** The readable rooms of a `list` or `login` reply; rooms without a text `key` are left out. */
export function readLiveRooms(value: unknown): LiveRoom[] {
  return list(value).map(readLiveRoom).filter(present);
}
