// Reading the service's messaging replies by type: wrong-shaped entries are skipped, never trusted.
import { isReplyObject, type Reply } from "../../main/service/serviceClient";

export interface Person {
  id: string;
  name: string;
}

export interface RosterEntry extends Person {
  mine: boolean;
  owner: boolean;
  admin: boolean;
}

export interface ThreadRecord {
  id: number;
  group: boolean;
  title: string;
  names: string[];
  roster: RosterEntry[];
  participants: string[];
  unread: number;
  version: string;
  owner: boolean;
}

export interface Post {
  id: number;
  sender: string;
  name: string;
  text: string;
  photo: string;
  created?: number;
  mine: boolean;
  seen: boolean;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);
const isId = (value: unknown): value is number => typeof value === "number" && Number.isSafeInteger(value);

export function readPeople(value: unknown): Person[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isReplyObject).flatMap((p) => (typeof p.id === "string" && typeof p.name === "string" ? [{ id: p.id, name: p.name }] : []));
}

function readRoster(value: unknown): RosterEntry[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isReplyObject)
    .flatMap((r) =>
      typeof r.id === "string" && typeof r.name === "string"
        ? [{ id: r.id, name: r.name, mine: r.mine === true, owner: r.owner === true, admin: r.admin === true }]
        : [],
    );
}

export function readThreads(value: unknown): ThreadRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isReplyObject).flatMap((t) =>
    isId(t.id)
      ? [
          {
            id: t.id,
            group: t.group === true,
            title: text(t.title),
            names: texts(t.names),
            roster: readRoster(t.roster),
            participants: texts(t.participants),
            unread: typeof t.unread === "number" && t.unread > 0 ? Math.floor(t.unread) : 0,
            version: typeof t.version === "string" ? t.version : typeof t.version === "number" ? String(t.version) : "",
            owner: t.owner === true,
          },
        ]
      : [],
  );
}

export function readPosts(value: unknown): Post[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isReplyObject).flatMap((p) =>
    isId(p.id)
      ? [
          {
            id: p.id,
            sender: text(p.sender),
            name: text(p.name),
            text: text(p.text),
            photo: text(p.photo),
            ...(typeof p.created === "number" && Number.isFinite(p.created) ? { created: p.created } : {}),
            mine: p.mine === true,
            seen: p.seen === true,
          },
        ]
      : [],
  );
}

export interface HistoryReply {
  posts: Post[];
  seen: number[];
  cutoff?: number;
  more: boolean;
}

export function readHistory(reply: Reply): HistoryReply {
  return {
    posts: readPosts(reply.posts),
    seen: Array.isArray(reply.seen) ? reply.seen.filter(isId) : [],
    ...(typeof reply.cutoff === "number" && Number.isFinite(reply.cutoff) ? { cutoff: reply.cutoff } : {}),
    more: reply.more === true,
  };
}

/**
 * Merges a history reply into the posts held: received posts replace held ones (a seen mark stays on),
 * posts at or before the cutoff go, ids ascend, and the reply's seen ids are marked.
 */
export function mergeHistory(held: readonly Post[], reply: HistoryReply): Post[] {
  const byId = new Map(held.map((post) => [post.id, post]));
  for (const post of reply.posts) {
    const before = byId.get(post.id);
    byId.set(post.id, { ...post, seen: post.seen || (before?.seen ?? false) });
  }
  const seen = new Set(reply.seen);
  const { cutoff } = reply;
  return [...byId.values()]
    .filter((post) => cutoff === undefined || (post.created !== undefined && post.created > cutoff))
    .sort((a, b) => a.id - b.id)
    .map((post) => (seen.has(post.id) && !post.seen ? { ...post, seen: true } : post));
}

export const CHECKS_PER_POLL = 100;

/** The next slice of own unseen ids to ask about, and where the cursor goes after it. */
export function nextChecks(posts: readonly Post[], cursor: number): { checks: number[]; cursor: number } {
  const unseen = posts.filter((post) => post.mine && !post.seen).map((post) => post.id);
  const start = cursor >= unseen.length ? 0 : cursor;
  return { checks: unseen.slice(start, start + CHECKS_PER_POLL), cursor: start + CHECKS_PER_POLL };
}
