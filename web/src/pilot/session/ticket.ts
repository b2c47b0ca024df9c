// The pair call's route: a code exchanged for a media ticket, and feedback on the other person.
import { postJson, type Exchange } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import { isObject } from "./records";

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
