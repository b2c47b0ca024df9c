import { useRef, useState } from "preact/hooks";
import { AudioLines, Phone, SmilePlus, Users } from "lucide-preact";
import { translate } from "../i18n";

export const REACTIONS = ["❤️", "😂", "👋", "🔥", "👍"] as const;

export function RecruitButton({ active, open }: { active: boolean; open: () => void }) {
  return (
    <button type="button" class="recruit" onClick={open}>
      <Users aria-hidden="true" />
      {translate(active ? "Настроить набор" : "Подобрать тиммейта")}
    </button>
  );
}

/** Five emoji behind one button; the bar closes on a choice, on Escape and when focus leaves it. */
export function ReactionPicker({ send }: { send: (emoji: string) => void }) {
  const [open, setOpen] = useState(false);
  const picker = useRef<HTMLDivElement>(null);
  return (
    <div
      ref={picker}
      class="reactions"
      onFocusOut={(event) => {
        if (!(event.relatedTarget instanceof Node && picker.current?.contains(event.relatedTarget))) setOpen(false);
      }}
      onKeyDown={(event) => {
        if (event.key === "Escape" && open) {
          event.stopPropagation();
          setOpen(false);
        }
      }}
    >
      <button type="button" aria-label={translate("Реакции")} title={translate("Реакции")} aria-expanded={open} onClick={() => setOpen(!open)}>
        <SmilePlus aria-hidden="true" />
      </button>
      {open && (
        <div class="emojis">
          {REACTIONS.map((emoji) => (
            <button
              key={emoji}
              type="button"
              class="plain"
              onClick={() => {
                send(emoji);
                setOpen(false);
              }}
            >
              {emoji}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function LeaveButton({ leave }: { leave: () => void }) {
  return (
    <button type="button" class="coral" onClick={leave}>
      <Phone aria-hidden="true" style={{ transform: "rotate(135deg)" }} />
      {translate("Выйти")}
    </button>
  );
}

/** Keeps a running call reachable from another tab. */
export function ActiveCallBar({ title, back, leave }: { title: string; back: () => void; leave: () => void }) {
  return (
    <div class="activeCall">
      <button type="button" class="plain" aria-label={translate("Вернуться к звонку")} title={title} onClick={back}>
        <AudioLines aria-hidden="true" />
        <span class="truncate">{title}</span>
      </button>
      <button type="button" class="plain pink" aria-label={translate("Завершить звонок")} title={translate("Выйти")} onClick={leave}>
        <Phone aria-hidden="true" style={{ transform: "rotate(135deg)" }} />
      </button>
    </div>
  );
}
