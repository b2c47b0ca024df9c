// Sending one chat line: a blank line goes nowhere, a failed send keeps what was typed.

export const CHAT_LIMIT = 250;

/** The text that goes to the service, or undefined when there is nothing to send. */
export function outgoingChat(typed: string, screen: (text: string) => string): string | undefined {
  const text = typed.trim();
  return text === "" ? undefined : screen(text);
}

export interface ChatSend {
  typed: string;
  sending: boolean;
}

/**
 * Sends the typed text once; `say` answers whether the service took it. Resolves with the text the
 * field should hold afterwards, or undefined when nothing was sent.
 */
export async function sendChat(
  state: ChatSend,
  screen: (text: string) => string,
  say: (text: string) => Promise<boolean>,
): Promise<string | undefined> {
  if (state.sending) return undefined;
  const text = outgoingChat(state.typed, screen);
  if (text === undefined) return undefined;
  return (await say(text)) ? "" : state.typed;
}
