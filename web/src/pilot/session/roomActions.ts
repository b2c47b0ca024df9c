// What the user does in a room: the actions on the rooms route with their failure table, and giving the
// seat back. It holds the order of the replies and the last leave; the seat itself is the snapshot's.
import { translate } from "../../main/i18n";
import { ServiceError } from "../../main/service/serviceErrors";
import { managesRoom, readRoom } from "./records";
import { depart, type RoomSession, type SessionEdges, type SessionSnapshot, type SessionStore, type Shell } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { Stamps } from "./stamps";

/** Refusals that end the user's part in the room. */
const ENDING_REASONS: ReadonlySet<string | undefined> = new Set(["gone", "invite", "blocked"]);
/** Refusals that also take the login away. */
export const ACCESS_REASONS: ReadonlySet<string | undefined> = new Set(["invite", "blocked"]);

function reasonOf(error: unknown): string | undefined {
  return error instanceof ServiceError ? error.reason : undefined;
}

export class RoomActions {
  private readonly replies = new Stamps();
  private leaving: Promise<void> = Promise.resolve();

  constructor(
    private readonly store: SessionStore,
    private readonly request: SessionEdges["roomsRequest"],
    private readonly shell: () => Shell,
  ) {
    // A seat that leaves the snapshot is given back, and its replies count no more.
    store.subscribe((next, before) => {
      const left = before.roomSession;
      if (left === undefined || next.roomSession === left) return;
      this.replies.drop();
      void this.giveBack(left);
    });
  }

  /** One action in the current room; whether its reply was applied. */
  async act(action: string, body: Record<string, unknown> = {}): Promise<boolean> {
    const seat = this.store.state.roomSession;
    if (!seat) return false;
    const stamp = this.replies.next();
    try {
      const reply = await this.request(seat.access, action, body, seat.grant);
      if (!this.replies.live(stamp)) return false;
      const room = readRoom(reply.room);
      if (!room) throw new Error("unusable room");
      const patch: Partial<SessionSnapshot> = action === "state" ? {} : { message: "" };
      if (this.replies.accept(stamp)) {
        patch.room = room;
        patch.unavailable = false;
        if (!managesRoom(room, seat.grant.uid)) patch.recruitOpen = false;
      }
      this.store.set(patch);
      return true;
    } catch (error) {
      if (!this.replies.live(stamp)) return false;
      this.refused(action, error);
      return false;
    }
  }

  private refused(action: string, error: unknown): void {
    const reason = reasonOf(error);
    if (error instanceof ServiceError && ENDING_REASONS.has(reason)) {
      depart(this.store, this.shell(), { message: error.message, ...(ACCESS_REASONS.has(reason) ? { access: undefined } : {}) });
    } else if (action === "state") {
      this.store.set({ unavailable: true });
    } else {
      this.store.set({ message: error instanceof ServiceError ? error.message : translate(TEXTS.requestFailed) });
    }
  }

  /** Gives a seat back; every failure is ignored. */
  giveBack(seat: RoomSession): Promise<void> {
    this.leaving = this.request(seat.access, "leave", {}, seat.grant).then(
      () => undefined,
      () => undefined,
    );
    return this.leaving;
  }

  /** Settles once the last seat given back has been answered. */
  settled(): Promise<void> {
    return this.leaving;
  }
}
