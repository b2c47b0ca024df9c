import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { ChevronDown, Send } from "lucide-preact";
import { personas, type PersonaId } from "../catalogue/personas";
import { translate } from "../i18n";
import type { DemoRoom } from "./rooms";
import { useLobbySlots } from "./slots";

export const CHAT_LIMIT = 500;

interface ChatLine {
  from: PersonaId;
  text: string;
  /** Preset lines are translated when shown; the user's own never are. */
  preset: boolean;
}

function presetLines(key: string): ChatLine[] {
  if (key !== "horror") return [];
  return [
    { from: "anya", text: "Привет! Во что сыграем?", preset: true },
    { from: "max", text: "Я за R.E.P.O. 👀", preset: true },
  ];
}

/** The room chat of the demo; the personas never answer. */
export function DemoChat({ room, reaction }: { room: DemoRoom; reaction?: string }) {
  const slots = useLobbySlots();
  const [expanded, setExpanded] = useState(true);
  const [lines, setLines] = useState<ChatLine[]>(() => presetLines(room.key));
  const [typed, setTyped] = useState("");
  const log = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!reaction) return;
    setLines((old) => [...old, { from: "lera", text: reaction.split("/")[0], preset: false }]);
    setExpanded(true);
  }, [reaction]);

  useLayoutEffect(() => {
    if (log.current) log.current.scrollTop = log.current.scrollHeight;
  }, [lines, expanded]);

  const show = (line: ChatLine) => (line.preset ? translate(line.text) : (slots.displayText?.(line.text) ?? line.text));

  return (
    <section class={expanded ? "chat" : "chat collapsed"}>
      <button type="button" class="plain chatTitle" aria-expanded={expanded} onClick={() => setExpanded(!expanded)}>
        {translate("Чат")}
        <ChevronDown aria-hidden="true" class="expand" />
      </button>
      {expanded && (
        <>
          <div class="log" role="log" ref={log}>
            {room.key === "horror" && <p class="roomNote">{translate("Илья присоединился вместе с вами · Демо")}</p>}
            {lines.length === 0 && <p>{translate("Здесь можно обсудить игру")}</p>}
            {lines.map((line, index) => (
              <p key={index}>
                <b class={line.from === "max" ? "pink" : "yellow"}>{translate(personas[line.from].name)}</b> {show(line)}
              </p>
            ))}
          </div>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              const text = typed.trim();
              if (!text) return;
              setLines((old) => [...old, { from: "lera", text: slots.outgoingText?.(text) ?? text, preset: false }]);
              setTyped("");
            }}
          >
            <input
              maxLength={CHAT_LIMIT}
              placeholder={translate("Написать сообщение")}
              aria-label={translate("Написать сообщение")}
              value={typed}
              onInput={(event) => setTyped(event.currentTarget.value.slice(0, CHAT_LIMIT))}
            />
            <button type="submit" class="plain yellow" aria-label={translate("Отправить")} disabled={typed.trim() === ""}>
              <Send aria-hidden="true" />
            </button>
          </form>
        </>
      )}
    </section>
  );
}
