import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { Send } from "lucide-preact";
import { translate } from "../../main/i18n";
import { useLobbySlots } from "../../main/lobby/slots";
import type { RoomMessage } from "../session/records";
import { CHAT_LIMIT, outgoingChat, sendChat } from "./chatRules";

export interface RoomChatProps {
  messages: readonly RoomMessage[];
  /** `say` through the session's room action; answers whether it went through. */
  say: (text: string) => Promise<boolean>;
}

/** The room's text chat; what it shows is always the newest room the session applied. */
export function RoomChat({ messages, say }: RoomChatProps) {
  const slots = useLobbySlots();
  const screen = (text: string) => slots.outgoingText?.(text) ?? text;
  const show = (text: string) => slots.displayText?.(text) ?? text;
  const [typed, setTyped] = useState("");
  const [sending, setSending] = useState(false);
  const log = useRef<HTMLDivElement>(null);
  const lastId = messages.at(-1)?.id;

  useLayoutEffect(() => {
    if (log.current) log.current.scrollTop = log.current.scrollHeight;
  }, [lastId]);

  const submit = async () => {
    if (sending || outgoingChat(typed, screen) === undefined) return;
    setSending(true);
    try {
      const left = await sendChat({ typed, sending: false }, screen, say);
      if (left !== undefined) setTyped(left);
    } finally {
      setSending(false);
    }
  };

  return (
    <section class="chat">
      <h3 class="chatTitle">{translate("Чат")}</h3>
      <div class="log" role="log" ref={log}>
        {messages.length === 0 ? (
          <p>{translate("Сообщения видны участникам с момента входа и исчезнут, когда комната опустеет.")}</p>
        ) : (
          messages.map((message) => (
            <p key={message.id}>
              <b>{message.name}</b> {show(message.text)}
            </p>
          ))
        )}
      </div>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <input
          maxLength={CHAT_LIMIT}
          placeholder={translate("Написать сообщение")}
          aria-label={translate("Написать сообщение")}
          readOnly={sending}
          value={typed}
          onInput={(event) => setTyped(event.currentTarget.value.slice(0, CHAT_LIMIT))}
        />
        <button type="submit" class="plain" aria-label={translate("Отправить")} title={translate("Отправить")} disabled={sending || typed.trim() === ""}>
          <Send aria-hidden="true" />
        </button>
      </form>
    </section>
  );
}
