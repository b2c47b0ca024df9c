// The pair call's route: a code exchanged for a media ticket, and feedback on the other person.
import { ServiceError } from "../../main/service/serviceErrors";
import { isObject } from "./records";

export const TICKET_TIMEOUT_MS = 10_000;
export const FEEDBACK_TIMEOUT_MS = 7_500;

export interface TicketExchange {
  ok: boolean;
  body: unknown;
}

/** One POST to the ticket route; the body is read as JSON whatever the status. */
export async function postTicket(endpoint: string, body: Record<string, unknown>, timeoutMs: number): Promise<TicketExchange> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(`${endpoint}/ticket`, {
      method: "POST",
      body: JSON.stringify(body),
      cache: "no-store",
      redirect: "error",
      signal: controller.signal,
    });
    const text = await response.text();
    return { ok: response.ok, body: JSON.parse(text) as unknown };
  } finally {
    clearTimeout(timer);
  }
}

/** A refused exchange as the error the session shows. */
export function ticketRefusal(body: unknown): ServiceError {
  return new ServiceError(isObject(body) && typeof body.error === "string" ? body.error : undefined);
}
