// What the user does in a room: the actions on the rooms route with their failure table, giving a room back,
// and rating or reporting the other person of a pair call.
import { translate } from "../../main/i18n";
import { ServiceError } from "../../main/service/serviceErrors";
import { readRoom, readTicketPair } from "./records";
import type { RoomSession, SessionState } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { FEEDBACK_TIMEOUT_MS } from "./ticket";

/** Refusals that end the user's part in the room. */
const ENDING_REASONS: ReadonlySet<string | undefined> = new Set(["gone", "invite", "blocked"]);
/** Refusals that also take the login away. */
export const ACCESS_REASONS: ReadonlySet<string | undefined> = new Set(["invite", "blocked"]);

function reasonOf(error: unknown): string | undefined {
  return error instanceof ServiceError ? error.reason : undefined;
}

export async function roomAction(session: SessionState, action: string, body: Record<string, unknown> = {}): Promise<boolean> {
  const roomSession = session.roomSession;
  if (!roomSession) return false;
  session.sentSeq += 1;
  const seq = session.sentSeq;
  try {
    const reply = await session.edges.roomsRequest(roomSession.access, action, body, roomSession.grant);
    if (session.roomSession !== roomSession) return false;
    const room = readRoom(reply.room);
    if (!room) throw new Error("unusable room");
    if (seq > session.appliedSeq) {
      session.room = room;
      session.appliedSeq = seq;
      session.unavailable = false;
      if (!session.manages) session.recruitOpen = false;
    }
    if (action !== "state") session.message = "";
    session.changed();
    return true;
  } catch (error) {
    if (session.roomSession !== roomSession) return false;
    const reason = reasonOf(error);
    if (error instanceof ServiceError && ENDING_REASONS.has(reason)) {
      session.endSession();
      if (ACCESS_REASONS.has(reason)) session.dropAccess();
      session.message = error.message;
    } else if (action === "state") {
      session.unavailable = true;
    } else {
      session.message = error instanceof ServiceError ? error.message : translate(TEXTS.requestFailed);
    }
    session.changed();
    return false;
  }
}

/** Gives a room back; every failure is ignored. */
export function leaveRoom(session: SessionState, roomSession: RoomSession): Promise<void> {
  const leaving = session.edges.roomsRequest(roomSession.access, "leave", {}, roomSession.grant).then(
    () => undefined,
    () => undefined,
  );
  session.lastLeave = leaving;
  return leaving;
}

export type PairFeedback = { action: "rate"; stars: number } | { action: "report"; tags: readonly string[]; note: string };

/** Rating or reporting the other person of a pair call; the reply counts only for the call it was sent in. */
export async function pairFeedback(session: SessionState, payload: PairFeedback): Promise<boolean> {
  const code = session.pairCode;
  const media = session.media;
  if (code === undefined || !media) return false;
  try {
    const endpoint = await session.edges.voiceEndpoint();
    const { ok, body } = await session.edges.postTicket(endpoint, { ...payload, code }, FEEDBACK_TIMEOUT_MS);
    const pair = ok ? readTicketPair(body) : undefined;
    if (!pair || session.media !== media || session.pairCode !== code) return false;
    session.own = pair.own;
    session.peer = pair.peer;
    session.changed();
    return true;
  } catch {
    return false;
  }
}
