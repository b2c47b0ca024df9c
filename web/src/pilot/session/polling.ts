// Polling while logged in: the room's `state` while connected, then the rooms `list` where the feed shows.
// Passes never overlap; a change of what is wanted starts the next pass from its first step.
import { ServiceError } from "../../main/service/serviceErrors";
import { readChannels, readRooms } from "./records";
import { ACCESS_REASONS, type RoomActions } from "./roomActions";
import { isConnected, type SessionEdges, type SessionSnapshot, type SessionStore, type Shell } from "./sessionState";
import { Stamps } from "./stamps";

const POLL_CONNECTED_MS = 1_050;
const POLL_IDLE_MS = 1_600;

/** The snapshot's fields that decide what a pass asks for; the login changes only with the phase or in a pass. */
const WANTS: readonly (keyof SessionSnapshot)[] = ["phase", "tab", "tableView", "filters", "foldLive"];

function pollWanted(state: SessionSnapshot): boolean {
  return state.access !== undefined && state.phase !== "joining";
}

function listWanted(state: SessionSnapshot): boolean {
  return state.tab === "groups" || (state.tab === "home" && (!isConnected(state.phase) || state.foldLive));
}

function listFields(state: SessionSnapshot): Record<string, unknown> {
  const groups = state.tab === "groups";
  const fields: Record<string, unknown> = {
    game: state.filters.game,
    capacity: state.filters.capacity,
    purpose: state.filters.purpose,
    calls: groups,
  };
  if (state.tableView || groups) fields.page = state.filters.page;
  if (state.roomSession) fields.exclude = state.roomSession.grant.key;
  return fields;
}

export class Polling {
  private readonly passes = new Stamps();
  private running = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  // The page a list reply corrected: the pass's own change, which asks for nothing new.
  private correctedFilters: unknown;

  constructor(
    private readonly store: SessionStore,
    private readonly request: SessionEdges["roomsRequest"],
    private readonly actions: RoomActions,
    private readonly shell: () => Shell,
  ) {
    store.subscribe((next, before) => {
      if (WANTS.some((key) => next[key] !== before[key] && next[key] !== this.correctedFilters)) this.restart();
    });
  }

  private restart(): void {
    const stamp = this.passes.next();
    clearTimeout(this.timer);
    this.timer = undefined;
    // A pass still in flight sees the new stamp, drops its results and starts the next pass itself.
    if (pollWanted(this.store.state) && !this.running) void this.pass(stamp);
  }

  stop(): void {
    this.passes.drop();
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  private async pass(stamp: number): Promise<void> {
    const current = () => this.passes.current(stamp) && !this.store.closed;
    this.running = true;
    try {
      if (isConnected(this.store.state.phase)) await this.actions.act("state", {});
      if (current() && listWanted(this.store.state)) await this.list(current);
    } finally {
      this.running = false;
    }
    const state = this.store.state;
    if (this.store.closed || !pollWanted(state)) return;
    if (!current()) {
      void this.pass(this.passes.next());
      return;
    }
    this.timer = setTimeout(() => void this.pass(stamp), isConnected(state.phase) ? POLL_CONNECTED_MS : POLL_IDLE_MS);
  }

  private async list(current: () => boolean): Promise<void> {
    const state = this.store.state;
    const access = state.access;
    if (!access) return;
    try {
      const reply = await this.request(access, "list", listFields(state));
      if (!current()) return;
      const rooms = readRooms(reply.rooms);
      const patch: Partial<SessionSnapshot> = { rooms, total: typeof reply.total === "number" ? reply.total : rooms.length, unavailable: false };
      const calls = readChannels(reply.calls);
      if (calls) patch.calls = calls;
      const filters = this.store.state.filters;
      if (this.store.state.tableView && typeof reply.page === "number" && reply.page !== filters.page) {
        patch.filters = { ...filters, page: reply.page };
        this.correctedFilters = patch.filters;
      }
      this.store.set(patch);
    } catch (error) {
      if (!current()) return;
      this.store.set({ rooms: [], unavailable: true });
      if (error instanceof ServiceError && ACCESS_REASONS.has(error.reason)) {
        this.shell().navigate("home");
        this.store.set({ access: undefined, message: error.message });
      }
    }
  }
}
