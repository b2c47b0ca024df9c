// Readers of what the voice service answers: grants, tickets, live rooms, the rooms list and the group channels.
// Anything that is not in the expected shape reads as undefined, so a bad reply never half-applies.
import type { PurposeId } from "../../main/catalogue/personas";
import type { RatingRecord } from "../../main/lobby/personBadges";
import type { Grant } from "../../main/service/serviceClient";

export type Reply = Record<string, unknown>;

export function isObject(value: unknown): value is Reply {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === "string";
const isCount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
/** A Steam app id: an unsigned 32-bit integer. */
export const isAppId = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= 0xffff_ffff;

export interface LivePlayer extends RatingRecord {
  id: string;
  name: string;
}

export interface RoomMessage {
  id: string | number;
  name: string;
  text: string;
}

/** A live room as the room actions answer it. */
export interface LiveRoom {
  key: string;
  title: string;
  description: string;
  tags: number[];
  purposes: PurposeId[];
  capacity: number;
  players: LivePlayer[];
  creator: string | null;
  owner?: string;
  canManage?: boolean;
  canInvite?: boolean;
  open: boolean;
  /** The group thread whose voice channel this room is. */
  group?: number;
  direct: boolean;
  votes: Record<string, number>;
  randomGame?: number;
  messages: RoomMessage[];
}

/** A person of a pair ticket: the seats show the rating. */
export interface TicketPerson extends RatingRecord {
  name?: string;
}

export interface Ticket {
  token: string;
  own: TicketPerson;
  peer: TicketPerson;
}

/** A group's voice channel as the rooms list reports it. */
export interface GroupChannel {
  names: string[];
  open: boolean;
  guests: number;
}

export type GroupChannels = Record<string, GroupChannel>;

export function readGrant(value: unknown): Grant | undefined {
  if (!isObject(value)) return undefined;
  const { key, uid, token } = value;
  if (!isText(key) || key === "" || !isText(uid) || uid === "" || !isText(token) || token === "") return undefined;
  return { key, uid, token };
}

function readPerson(value: unknown): TicketPerson | undefined {
  if (!isObject(value)) return undefined;
  const person: TicketPerson = {};
  if (isText(value.name)) person.name = value.name;
  if (value.rating !== undefined) person.rating = value.rating;
  if (isCount(value.reviews)) person.reviews = value.reviews;
  return person;
}

export function readTicket(value: unknown): Ticket | undefined {
  if (!isObject(value) || !isText(value.token) || value.token === "") return undefined;
  const own = readPerson(value.own);
  const peer = readPerson(value.peer);
  return own && peer ? { token: value.token, own, peer } : undefined;
}

/** The `own`/`peer` pair of a feedback reply. */
export function readTicketPair(value: unknown): { own: TicketPerson; peer: TicketPerson } | undefined {
  if (!isObject(value)) return undefined;
  const own = readPerson(value.own);
  const peer = readPerson(value.peer);
  return own && peer ? { own, peer } : undefined;
}

function readPlayer(value: unknown): LivePlayer | undefined {
  if (!isObject(value) || !isText(value.id) || !isText(value.name)) return undefined;
  const player: LivePlayer = { id: value.id, name: value.name };
  if (value.rating !== undefined) player.rating = value.rating;
  if (isCount(value.reviews)) player.reviews = value.reviews;
  return player;
}

function readMessage(value: unknown): RoomMessage | undefined {
  if (!isObject(value) || !isText(value.name) || !isText(value.text)) return undefined;
  if (!isText(value.id) && !isCount(value.id)) return undefined;
  return { id: value.id, name: value.name, text: value.text };
}

function listOf<T>(value: unknown, read: (item: unknown) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  return value.map(read).filter((item): item is T => item !== undefined);
}

function votesOf(value: unknown): Record<string, number> {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, number] => isAppId(entry[1])));
}

/** A room record, or undefined when it is not an object or its `players` is not a list. */
export function readRoom(value: unknown): LiveRoom | undefined {
  if (!isObject(value) || !Array.isArray(value.players) || !isText(value.key)) return undefined;
  const room: LiveRoom = {
    key: value.key,
    title: isText(value.title) ? value.title : "",
    description: isText(value.description) ? value.description : "",
    tags: Array.isArray(value.tags) ? value.tags.filter(isAppId).slice(0, 2) : [],
    purposes: Array.isArray(value.purposes) ? (value.purposes.filter(isText) as PurposeId[]) : [],
    capacity: isCount(value.capacity) ? value.capacity : 2,
    players: listOf(value.players, readPlayer),
    creator: isText(value.creator) ? value.creator : null,
    open: value.open === true,
    direct: value.direct !== undefined && value.direct !== null && value.direct !== false,
    votes: votesOf(value.votes),
    messages: listOf(value.messages, readMessage),
  };
  if (isText(value.owner)) room.owner = value.owner;
  if (typeof value.canManage === "boolean") room.canManage = value.canManage;
  if (typeof value.canInvite === "boolean") room.canInvite = value.canInvite;
  if (isCount(value.group)) room.group = value.group;
  if (isAppId(value.randomGame)) room.randomGame = value.randomGame;
  return room;
}

export function readRooms(value: unknown): LiveRoom[] {
  return listOf(value, readRoom);
}

export function readChannels(value: unknown): GroupChannels | undefined {
  if (!isObject(value)) return undefined;
  const channels: GroupChannels = {};
  for (const [thread, channel] of Object.entries(value)) {
    if (!isObject(channel)) continue;
    channels[thread] = {
      names: Array.isArray(channel.names) ? channel.names.filter(isText) : [],
      open: channel.open === true,
      guests: isCount(channel.guests) ? channel.guests : 0,
    };
  }
  return channels;
}

/** Whether the seat `uid` may manage the room: the service's word, else ownership. */
export function managesRoom(room: LiveRoom, uid: string): boolean {
  return room.canManage ?? room.owner === uid;
}
