// The one way in: `enterRoom` takes the session from `idle` through `joining` to `ready` — the live login, a
// join or create on the rooms route, or the pair call's ticket, then the media room — or back to `idle`.
import { translate } from "../../main/i18n";
import type { Grant } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import { mediaEvent } from "./mediaEvents";
import { readGrant, readRooms, readTicket } from "./records";
import type { EnterTarget, SessionState } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { TICKET_TIMEOUT_MS, ticketRefusal } from "./ticket";

const LEAVE_SETTLE_MS = 7_500;

function isJoinTarget(target: EnterTarget | undefined): boolean {
  return target !== undefined && ("key" in target || "roomCode" in target || "directId" in target);
}

/** Resolves after `ms`, or when `promise` settles, whichever comes first; never rejects. */
function settledWithin(promise: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    promise.then(
      () => {
        clearTimeout(timer);
        done();
      },
      () => {
        clearTimeout(timer);
        done();
      },
    );
  });
}

export async function enterRoom(session: SessionState, target?: EnterTarget): Promise<void> {
  if (session.phase !== "idle" || session.closed) return;
  session.entryEpoch += 1;
  session.queuedKey = undefined;
  session.message = "";
  session.phase = "joining";
  const code = session.code.trim().toUpperCase();
  session.restartPolling();
  session.changed();
  if (session.live && !session.access) {
    await login(session, code);
    return;
  }
  const media = session.edges.createMediaRoom();
  session.media = media;
  const current = () => session.media === media;
  let openQueue: () => void = () => undefined;
  session.publishing = new Promise<void>((resolve) => {
    openQueue = resolve;
  });
  if (session.inputs.micTrack) session.trackChanged(undefined, session.inputs.micTrack);
  try {
    const sink = session.edges.createOutputSink();
    session.sink = sink;
    void sink.context.resume().catch(() => undefined);
    const endpoint = session.access ? session.access.endpoint : await session.edges.voiceEndpoint();
    if (!current()) return;
    const token = session.live ? await admit(session, target, current) : await takeTicket(session, endpoint, code, current);
    if (token === undefined) return;
    media.listen((event) => mediaEvent(session, media, event));
    await media.connect(endpoint.replace(/^http:/, "ws:"), token);
    if (!current()) {
      media.unlisten();
      void media.disconnect().catch(() => undefined);
      return;
    }
    openQueue();
    if (session.live && !(await session.roomAction("ready", {}))) {
      if (!current()) return;
      throw new Error("ready refused");
    }
    if (!current()) return;
    session.guest = media.localIdentity() === "guest";
    session.refreshPeers(media);
    session.inputs.navigate("lobby");
    session.phase = "ready";
    session.code = "";
    session.sendMetadata();
    session.selectOutput();
    session.restartPolling();
    session.changed();
  } catch (error) {
    if (!current()) return;
    session.endSession();
    session.message = failureText(session, error);
    session.changed();
  } finally {
    openQueue();
  }
}

function failureText(session: SessionState, error: unknown): string {
  if (!(error instanceof ServiceError)) return translate(TEXTS.connectFailed);
  if (!session.live && error.reason === "invite") return translate(TEXTS.pairInvite);
  return error.message;
}

async function login(session: SessionState, code: string): Promise<void> {
  try {
    const name = session.loginName.trim();
    const result = await session.edges.liveLogin(code, name, session.inputs.tableView);
    if (session.closed) return;
    session.access = { endpoint: result.access.endpoint, code: result.access.code, name: result.access.name };
    session.inputs.setAlias(result.access.name);
    session.rooms = readRooms(result.rooms);
    session.total = result.total ?? session.rooms.length;
    session.code = "";
  } catch (error) {
    if (session.closed) return;
    session.message = error instanceof ServiceError ? error.message : translate(TEXTS.loginFailed);
  }
  session.phase = "idle";
  session.restartPolling();
  session.changed();
}

// Joins or creates the live room; the token to connect with, or undefined once the attempt is over.
async function admit(session: SessionState, target: EnterTarget | undefined, current: () => boolean): Promise<string | undefined> {
  const access = session.access;
  if (!access) throw new Error("not logged in");
  await settledWithin(session.lastLeave, LEAVE_SETTLE_MS);
  if (!current()) return undefined;
  const joining = isJoinTarget(target);
  const reply = await session.edges.roomsRequest(access, joining ? "join" : "create", { ...(target ?? {}) });
  const grant = readGrant(reply);
  if (!grant) {
    // A grant the pages cannot use is still given back when it names the room and the seat.
    const partial = reply as Partial<Grant>;
    if (typeof partial.key === "string" && typeof partial.uid === "string") {
      session.leaveRoom({ access, grant: { key: partial.key, uid: partial.uid, token: "" } });
    }
    if (!current()) return undefined;
    throw new Error("unusable grant");
  }
  if (!current()) {
    session.leaveRoom({ access, grant });
    return undefined;
  }
  session.roomSession = { access, grant };
  session.enteredByDirect = target !== undefined && "directId" in target;
  return grant.token;
}

async function takeTicket(session: SessionState, endpoint: string, code: string, current: () => boolean): Promise<string | undefined> {
  const welcome = session.edges.welcome();
  const body = {
    code,
    name: session.inputs.savedProfile?.name ?? translate(TEXTS.defaultName),
    ...(welcome ? { age: welcome.age, gender: welcome.gender } : {}),
  };
  const { ok, body: reply } = await session.edges.postTicket(endpoint, body, TICKET_TIMEOUT_MS);
  if (!current()) return undefined;
  if (!ok) throw ticketRefusal(reply);
  const ticket = readTicket(reply);
  if (!ticket) throw new Error("unusable ticket");
  session.pairCode = code;
  session.own = ticket.own;
  session.peer = ticket.peer;
  return ticket.token;
}
