// The one way in: `enter` takes the session from `idle` through `joining` to `ready` — the live login, a
// join or create on the rooms route, or the pair call's ticket, then the media room — or back to `idle`.
// A join first waits until the seats given back before it have been answered, the seat of a cancelled
// join included, so the service never sees this player in two rooms.
import { translate } from "../../main/i18n";
import type { Grant, ServiceAccess } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import type { MediaLink } from "./mediaLink";
import { readGrant, readRooms, type Reply } from "./records";
import type { RoomActions } from "./roomActions";
import { depart, type EnterTarget, type SessionEdges, type SessionSink, type SessionStore, type Shell } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { Stamps } from "./stamps";
import type { PairTicket } from "./ticket";

const LEAVE_SETTLE_MS = 7_500;

function isJoinTarget(target: EnterTarget | undefined): boolean {
  return target !== undefined && ("key" in target || "roomCode" in target || "directId" in target);
}

/** Resolves after `ms`, or when `promise` settles, whichever comes first; never rejects. */
function settledWithin(promise: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    const finish = () => {
      clearTimeout(timer);
      done();
    };
    promise.then(finish, finish);
  });
}

/** The pieces a way in goes through. */
export interface EntryPieces<S extends SessionSink> {
  link: MediaLink<S>;
  actions: RoomActions;
  ticket: PairTicket;
}

export class RoomEntry<S extends SessionSink> {
  private readonly attempts = new Stamps();
  // Settles once the latest join's reply has been handled, its seat given back if the join was cancelled.
  private seated: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly store: SessionStore,
    private readonly live: boolean,
    private readonly edges: SessionEdges<S>,
    private readonly shell: () => Shell,
    private readonly pieces: EntryPieces<S>,
  ) {
    // Back at idle by any way out: the attempt under way is over.
    store.subscribe((next, before) => {
      if (next.phase === "idle" && before.phase !== "idle") this.attempts.drop();
    });
  }

  async enter(target?: EnterTarget, name = ""): Promise<void> {
    const state = this.store.state;
    if (state.phase !== "idle" || this.store.closed) return;
    const attempt = this.attempts.next();
    const current = () => this.attempts.current(attempt);
    const code = state.code.trim().toUpperCase();
    this.store.set({ message: "", phase: "joining" });
    if (this.live && !state.access) {
      await this.login(code, name);
      return;
    }
    const { link, actions, ticket } = this.pieces;
    link.open();
    try {
      const endpoint = state.access ? state.access.endpoint : await this.edges.voiceEndpoint();
      if (!current()) return;
      const token = this.live ? await this.admit(target, current) : await ticket.take(endpoint, code, current);
      if (token === undefined || !current()) return;
      if (!(await link.connect(endpoint.replace(/^http:/, "ws:"), token)) || !current()) return;
      if (this.live && !(await actions.act("ready", {}))) {
        if (!current()) return;
        throw new Error("ready refused");
      }
      if (!current()) return;
      this.shell().navigate("lobby");
      this.store.set({ phase: "ready", code: "" });
      link.start();
    } catch (error) {
      if (!current()) return;
      depart(this.store, this.shell(), { message: this.failureText(error) });
    }
  }

  /** The latest attempt's stamp: it changes when another entry starts. */
  get latest(): number {
    return this.attempts.latest;
  }

  private failureText(error: unknown): string {
    if (!(error instanceof ServiceError)) return translate(TEXTS.connectFailed);
    if (!this.live && error.reason === "invite") return translate(TEXTS.pairInvite);
    return error.message;
  }

  private async login(code: string, name: string): Promise<void> {
    try {
      const result = await this.edges.liveLogin(code, name.trim(), this.store.state.tableView);
      if (this.store.closed) return;
      const rooms = readRooms(result.rooms);
      this.shell().setAlias(result.access.name);
      this.store.set({
        access: { endpoint: result.access.endpoint, code: result.access.code, name: result.access.name },
        rooms,
        total: result.total ?? rooms.length,
        code: "",
        phase: "idle",
      });
    } catch (error) {
      if (this.store.closed) return;
      this.store.set({ message: error instanceof ServiceError ? error.message : translate(TEXTS.loginFailed), phase: "idle" });
    }
  }

  // Joins or creates the live room; the token to connect with, or undefined once the attempt is over.
  private async admit(target: EnterTarget | undefined, current: () => boolean): Promise<string | undefined> {
    const access = this.store.state.access;
    if (!access) throw new Error("not logged in");
    const { actions } = this.pieces;
    await settledWithin(
      this.seated.then(() => actions.settled()),
      LEAVE_SETTLE_MS,
    );
    if (!current()) return undefined;
    const joining = isJoinTarget(target);
    const asked = this.edges.roomsRequest(access, joining ? "join" : "create", { ...(target ?? {}) });
    const seated = asked.then((reply) => this.seat(reply, access, target, current));
    this.seated = seated.catch(() => undefined);
    return seated;
  }

  private seat(reply: Reply, access: ServiceAccess, target: EnterTarget | undefined, current: () => boolean): string | undefined {
    const { actions } = this.pieces;
    const grant = readGrant(reply);
    if (!grant) {
      // A grant the pages cannot use is still given back when it names the room and the seat.
      const partial = reply as Partial<Grant>;
      if (typeof partial.key === "string" && typeof partial.uid === "string") {
        void actions.giveBack({ access, grant: { key: partial.key, uid: partial.uid, token: "" } });
      }
      if (!current()) return undefined;
      throw new Error("unusable grant");
    }
    if (!current()) {
      void actions.giveBack({ access, grant });
      return undefined;
    }
    this.store.set({ roomSession: { access, grant }, enteredByDirect: target !== undefined && "directId" in target });
    return grant.token;
  }
}
