import { callCommand } from "../../shared/bridge";
import { readWelcomeRecord } from "../welcome/welcomeRecord";
import { ServiceError, socialError } from "./serviceErrors";

export interface ServiceAccess {
  endpoint: string;
  code: string;
  name: string;
}

export interface Grant {
  key: string;
  uid: string;
  token: string;
}

export type Reply = Record<string, unknown>;
export type Fields = Record<string, unknown>;

export const ROOMS_TIMEOUT_MS = 7_500;
export const SOCIAL_TIMEOUT_MS = 15_000;

/** A reply that arrived but is not what the pages can read; shown like a lost connection. */
export class ReplyError extends Error {
  override name = "ReplyError";
}

// Actions whose replies the pages never read accept any JSON body.
const roomsActionsReadingNothing: ReadonlySet<string> = new Set(["leave", "contactFeedback"]);
const socialActionsReadingNothing: ReadonlySet<string> = new Set(["enable", "read", "send", "avatar", "rename", "admin"]);
const keepAliveActions: ReadonlySet<string> = new Set(["leave", "hangup"]);
const welcomeActions: ReadonlySet<string> = new Set(["login", "create", "join"]);

/** The local proxy's base address: the desktop bridge's `endpoint` when present, else the host command. */
export async function voiceEndpoint(): Promise<string> {
  const endpoint = await callCommand<unknown>({ command: "voice_endpoint", desktop: { method: "endpoint" } });
  if (typeof endpoint !== "string") throw new ReplyError("Endpoint is not a text");
  return endpoint;
}

export function isReplyObject(value: unknown): value is Reply {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export interface Exchange {
  ok: boolean;
  body: unknown;
}

// The time limit covers the body as well as the head, so a reply that stalls after its head still ends.
// The body is read as JSON whatever the status.
export async function postJson(url: string, body: string, timeoutMs: number, keepalive = false): Promise<Exchange> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(url, {
      method: "POST",
      body,
      cache: "no-store",
      keepalive,
      redirect: "error",
      signal: controller.signal,
    });
    const text = await response.text();
    return { ok: response.ok, body: JSON.parse(text) as unknown };
  } finally {
    clearTimeout(timer);
  }
}

function errorCode(body: unknown): string | undefined {
  return isReplyObject(body) && typeof body.error === "string" ? body.error : undefined;
}

function readable(body: unknown, readsNothing: boolean): Reply {
  if (isReplyObject(body)) return body;
  if (readsNothing) return {};
  throw new ReplyError("Reply is not a JSON object");
}

export function roomsBody(access: ServiceAccess, action: string, fields: Fields, grant?: Grant): string {
  const welcome = welcomeActions.has(action) ? readWelcomeRecord() : null;
  return JSON.stringify({
    ...(welcome ? { age: welcome.age, gender: welcome.gender } : {}),
    ...fields,
    action,
    code: access.code,
    name: access.name,
    ...(grant ? { key: grant.key, uid: grant.uid } : {}),
  });
}

export function socialBody(access: ServiceAccess, action: string, fields: Fields): string {
  return JSON.stringify({ ...fields, code: access.code, action });
}

export async function roomsRequest(access: ServiceAccess, action: string, fields: Fields = {}, grant?: Grant): Promise<Reply> {
  const { ok, body } = await postJson(
    `${access.endpoint}/rooms`,
    roomsBody(access, action, fields, grant),
    ROOMS_TIMEOUT_MS,
    keepAliveActions.has(action),
  );
  if (!ok) throw new ServiceError(errorCode(body));
  return readable(body, roomsActionsReadingNothing.has(action));
}

export async function socialRequest(access: ServiceAccess, action: string, fields: Fields = {}): Promise<Reply> {
  const { ok, body } = await postJson(`${access.endpoint}/social`, socialBody(access, action, fields), SOCIAL_TIMEOUT_MS, false);
  if (!ok) throw socialError(errorCode(body));
  return readable(body, socialActionsReadingNothing.has(action));
}

export interface LiveLogin {
  access: ServiceAccess;
  rooms: Reply[];
  total: number | undefined;
}

export async function liveLogin(code: string, name: string, firstPage = false): Promise<LiveLogin> {
  const access: ServiceAccess = { endpoint: await voiceEndpoint(), code, name };
  const reply = await roomsRequest(access, "login", firstPage ? { page: 0 } : {});
  const rooms = Array.isArray(reply.rooms) ? reply.rooms.filter(isReplyObject) : [];
  const total = typeof reply.total === "number" && Number.isFinite(reply.total) ? reply.total : undefined;
  return { access, rooms, total };
}
