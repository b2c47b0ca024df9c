// The pair call's route: a code exchanged for a media ticket, and feedback on the other person. The code of
// the call in progress stays here; feedback answered after that call counts no more.
import { translate } from "../../main/i18n";
import { postJson, type Exchange } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import { isObject, readTicket, readTicketPair } from "./records";
import type { SessionEdges, SessionStore } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { Stamps } from "./stamps";

export const TICKET_TIMEOUT_MS = 10_000;
export const FEEDBACK_TIMEOUT_MS = 7_500;

/** One POST to the ticket route. */
export function postTicket(endpoint: string, body: Record<string, unknown>, timeoutMs: number): Promise<Exchange> {
  return postJson(`${endpoint}/ticket`, JSON.stringify(body), timeoutMs);
}

/** A refused exchange as the error the session shows. */
export function ticketRefusal(body: unknown): ServiceError {
  return new ServiceError(isObject(body) && typeof body.error === "string" ? body.error : undefined);
}

export type PairFeedback = { action: "rate"; stars: number } | { action: "report"; tags: readonly string[]; note: string };

type TicketEdges = Pick<SessionEdges, "voiceEndpoint" | "postTicket" | "welcome">;

export class PairTicket {
  private readonly calls = new Stamps();
  private call = 0;
  private code: string | undefined;

  constructor(
    private readonly store: SessionStore,
    private readonly edges: TicketEdges,
  ) {
    store.subscribe((next) => {
      if (next.phase !== "idle" || this.code === undefined) return;
      this.code = undefined;
      this.calls.drop();
    });
  }

  /** The media token for `code`, or undefined once the attempt is over. */
  async take(endpoint: string, code: string, current: () => boolean): Promise<string | undefined> {
    const welcome = this.edges.welcome();
    const body = {
      code,
      name: this.store.state.savedProfile?.name ?? translate(TEXTS.defaultName),
      ...(welcome ? { age: welcome.age, gender: welcome.gender } : {}),
    };
    const { ok, body: reply } = await this.edges.postTicket(endpoint, body, TICKET_TIMEOUT_MS);
    if (!current()) return undefined;
    if (!ok) throw ticketRefusal(reply);
    const ticket = readTicket(reply);
    if (!ticket) throw new Error("unusable ticket");
    this.call = this.calls.next();
    this.code = code;
    this.store.set({ own: ticket.own, peer: ticket.peer });
    return ticket.token;
  }

  /** Rating or reporting the other person; the reply counts only for the call it was sent in. */
  async feedback(payload: PairFeedback): Promise<boolean> {
    const code = this.code;
    const call = this.call;
    if (code === undefined) return false;
    try {
      const endpoint = await this.edges.voiceEndpoint();
      const { ok, body } = await this.edges.postTicket(endpoint, { ...payload, code }, FEEDBACK_TIMEOUT_MS);
      const pair = ok ? readTicketPair(body) : undefined;
      if (!pair || !this.calls.current(call)) return false;
      this.store.set({ own: pair.own, peer: pair.peer });
      return true;
    } catch {
      return false;
    }
  }
}
