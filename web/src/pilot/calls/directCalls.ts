// One-to-one calls: polls the service for a ring, places, answers and ends rings, and hands an accepted
// call to the session. Polling and the actions share one counter, so a reply that was overtaken by a
// newer step is dropped.

import type { Ring } from "../../main/messaging/ringDialog";

export type { Ring };

export type RingAction = "ringState" | "dial" | "answer" | "hangup";

export const RING_LIMIT_MS = 32_000;
export const POLL_RINGING_MS = 950;
export const POLL_IDLE_MS = 1_800;
export const CALL_ENDED = "Звонок завершён";

/** A ring record, or undefined for none; a ring without a text `id` counts as none. */
export function readRing(value: unknown): Ring | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const fields = value as Record<string, unknown>;
  if (typeof fields.id !== "string") return undefined;
  return {
    id: fields.id,
    name: typeof fields.name === "string" ? fields.name : "",
    incoming: fields.incoming === true,
    accepted: fields.accepted === true,
  };
}

export type PollOutcome =
  | { kind: "accept"; id: string }
  | { kind: "show"; ring: Ring }
  | { kind: "clear"; ended: boolean }
  | { kind: "keep" };

/** What a `ringState` reply ring does to the ring on show. */
export function pollOutcome(reply: Ring | undefined, shown: Ring | undefined): PollOutcome {
  if (reply === undefined) return shown === undefined ? { kind: "keep" } : { kind: "clear", ended: !shown.incoming };
  if (reply.accepted) {
    if (shown !== undefined && shown.id === reply.id && !shown.incoming) return { kind: "accept", id: reply.id };
    return shown?.incoming ? { kind: "clear", ended: false } : { kind: "keep" };
  }
  if (reply.incoming && shown?.id !== reply.id) return { kind: "show", ring: reply };
  return { kind: "keep" };
}

export interface DirectCallState {
  ring: Ring | undefined;
  /** An action is in flight. */
  acting: boolean;
}

export interface DirectCallDeps {
  /** A `/rooms` action without a grant; resolves with the reply object. */
  request: (action: RingAction, body: Record<string, unknown>) => Promise<Record<string, unknown>>;
  /** Joins the accepted call's room. */
  accept: (directId: string) => void;
  /** The session's message line; texts arrive translated. */
  message: (text: string) => void;
  /** The text for a failed action. */
  failureText: (error: unknown) => string;
  translate: (text: string) => string;
  changed: (state: DirectCallState) => void;
}

export class DirectCalls {
  private readonly deps: DirectCallDeps;
  private ring: Ring | undefined;
  private acting = false;
  private taken = false;
  private counter = 0;
  /** Tells polling runs apart, so a stop and a start never leave two loops. */
  private run = 0;
  private polling = false;
  private pollTimer: ReturnType<typeof setTimeout> | undefined;
  private limitTimer: ReturnType<typeof setTimeout> | undefined;
  private active = false;

  constructor(deps: DirectCallDeps) {
    this.deps = deps;
  }

  get state(): DirectCallState {
    return { ring: this.ring, acting: this.acting };
  }

  /** Polling runs while there is service access and the session is logged in and idle. */
  setActive(active: boolean): void {
    if (active === this.active) return;
    this.active = active;
    if (active) this.startPolling();
    else this.stopPolling();
  }

  dial(person: string): void {
    void this.act("dial", { person });
  }

  answer(): void {
    if (this.ring) void this.act("answer", { directId: this.ring.id });
  }

  hangup(): void {
    if (this.ring) void this.act("hangup", { directId: this.ring.id });
  }

  /** The page goes away: the other side should stop ringing. */
  pageHidden(): void {
    if (this.ring) this.deps.request("hangup", { directId: this.ring.id }).catch(() => {});
  }

  dispose(): void {
    this.active = false;
    this.stopPolling();
  }

  private startPolling(): void {
    this.taken = false;
    this.polling = true;
    const run = ++this.run;
    void this.pass(run);
  }

  private stopPolling(): void {
    this.polling = false;
    this.run += 1;
    this.counter += 1;
    clearTimeout(this.pollTimer);
    this.pollTimer = undefined;
    this.show(undefined);
  }

  private current(run: number): boolean {
    return this.polling && run === this.run && !this.taken;
  }

  private async pass(run: number): Promise<void> {
    const noted = this.counter;
    if (!this.current(run)) return;
    if (!this.acting) {
      try {
        const reply = await this.deps.request("ringState", {});
        if (this.current(run) && this.counter === noted) this.applyPoll(readRing(reply.ring));
      } catch {
        // A failed poll is retried by the next pass.
      }
    }
    if (!this.current(run)) return;
    this.pollTimer = setTimeout(() => void this.pass(run), this.ring ? POLL_RINGING_MS : POLL_IDLE_MS);
  }

  private applyPoll(reply: Ring | undefined): void {
    const outcome = pollOutcome(reply, this.ring);
    if (outcome.kind === "accept") this.acceptCall(outcome.id);
    else if (outcome.kind === "show") this.show(outcome.ring);
    else if (outcome.kind === "clear") {
      if (outcome.ended) this.deps.message(this.deps.translate(CALL_ENDED));
      this.show(undefined);
    }
  }

  private async act(action: Exclude<RingAction, "ringState">, body: Record<string, unknown>): Promise<void> {
    if (!this.active || this.taken || this.acting) return;
    this.acting = true;
    const mine = ++this.counter;
    this.emit();
    try {
      const reply = await this.deps.request(action, body);
      if (this.counter !== mine) return;
      const ring = readRing(reply.ring);
      if (action === "answer" && ring?.accepted) this.acceptCall(ring.id);
      else this.show(ring);
    } catch (error) {
      if (this.counter !== mine) return;
      this.show(undefined);
      this.deps.message(this.deps.failureText(error));
    } finally {
      this.acting = false;
      this.emit();
    }
  }

  private acceptCall(id: string): void {
    this.taken = true;
    this.counter += 1;
    clearTimeout(this.pollTimer);
    this.show(undefined);
    this.deps.accept(id);
  }

  /** Puts a ring on show (or none); each showing gets its own time limit. */
  private show(ring: Ring | undefined): void {
    clearTimeout(this.limitTimer);
    this.limitTimer = undefined;
    this.ring = ring;
    if (ring) {
      this.limitTimer = setTimeout(() => {
        if (this.ring?.id !== ring.id) return;
        this.show(undefined);
        this.deps.message(this.deps.translate(CALL_ENDED));
      }, RING_LIMIT_MS);
    }
    this.emit();
  }

  private emit(): void {
    this.deps.changed(this.state);
  }
}
