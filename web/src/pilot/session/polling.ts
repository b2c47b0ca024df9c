// Polling while logged in: the room's `state` while connected, then the rooms `list` where the feed shows.
// Passes never overlap; a change of what is wanted starts the next pass from its first step.
import type { ServiceAccess } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import { readChannels, readRooms } from "./records";
import { ACCESS_REASONS } from "./roomActions";
import type { SessionState } from "./sessionState";

const POLL_CONNECTED_MS = 1_050;
const POLL_IDLE_MS = 1_600;

function pollWanted(session: SessionState): boolean {
  return session.live && session.access !== undefined && session.phase !== "joining" && !session.closed;
}

function listWanted(session: SessionState): boolean {
  const tab = session.inputs.tab;
  return tab === "groups" || (tab === "home" && (!session.connected || session.foldLive));
}

export function restartPolling(session: SessionState): void {
  session.pollGeneration += 1;
  clearTimeout(session.pollTimer);
  session.pollTimer = undefined;
  // A pass still in flight sees the new generation, drops its results and starts the next pass itself.
  if (pollWanted(session) && !session.polling) void pollPass(session);
}

async function pollPass(session: SessionState): Promise<void> {
  const generation = session.pollGeneration;
  const current = () => generation === session.pollGeneration;
  session.polling = true;
  try {
    if (session.connected) await session.roomAction("state", {});
    const access = session.access;
    if (current() && access && listWanted(session)) await list(session, access, current);
  } finally {
    session.polling = false;
  }
  if (!pollWanted(session)) return;
  if (!current()) {
    void pollPass(session);
    return;
  }
  session.pollTimer = setTimeout(() => void pollPass(session), session.connected ? POLL_CONNECTED_MS : POLL_IDLE_MS);
}

function listFields(session: SessionState): Record<string, unknown> {
  const groups = session.inputs.tab === "groups";
  const fields: Record<string, unknown> = {
    game: session.filters.game,
    capacity: session.filters.capacity,
    purpose: session.filters.purpose,
    calls: groups,
  };
  if (session.inputs.tableView || groups) fields.page = session.filters.page;
  if (session.roomSession) fields.exclude = session.roomSession.grant.key;
  return fields;
}

async function list(session: SessionState, access: ServiceAccess, current: () => boolean): Promise<void> {
  try {
    const reply = await session.edges.roomsRequest(access, "list", listFields(session));
    if (!current() || session.access !== access) return;
    const calls = readChannels(reply.calls);
    if (calls) session.calls = calls;
    session.rooms = readRooms(reply.rooms);
    session.total = typeof reply.total === "number" ? reply.total : session.rooms.length;
    if (session.inputs.tableView && typeof reply.page === "number" && reply.page !== session.filters.page) {
      session.filters = { ...session.filters, page: reply.page };
    }
    session.unavailable = false;
  } catch (error) {
    if (!current() || session.access !== access) return;
    session.rooms = [];
    session.unavailable = true;
    if (error instanceof ServiceError && ACCESS_REASONS.has(error.reason)) {
      session.inputs.navigate("home");
      session.dropAccess();
      session.message = error.message;
    }
  }
  session.changed();
}
