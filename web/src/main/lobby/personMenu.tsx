import { useState } from "preact/hooks";
import { ChevronDown, Phone, Star } from "lucide-preact";
import { OWN_PERSONA, personas, type PersonaId } from "../catalogue/personas";
import { AnchoredPopover } from "../components/anchoredPopover";
import { translate } from "../i18n";
import { FeedbackPanel } from "./feedbackPanel";
import type { FeedbackPayload, FeedbackSend } from "./feedbackRules";
import { StarScore, type RatingRecord } from "./personBadges";

/** A person the menu can open on: a persona in the demo, a live contact with access. */
export interface MenuPerson extends RatingRecord {
  id: string;
  name: string;
  mine?: boolean;
}

/** Sends a `/rooms` action with the live access; answers once the service has. */
export type ContactFeedback = (body: { person: string; kind: string } & Record<string, unknown>) => Promise<unknown>;

interface MenuState {
  anchor: HTMLElement;
  person: MenuPerson;
  closeSettings?: () => void;
}

export interface PersonMenu {
  open(event: Event, person: MenuPerson | undefined, closeSettings?: () => void): void;
  popover: preact.VNode | null;
}

function isPersona(id: string): id is PersonaId {
  return Object.hasOwn(personas, id);
}

export function usePersonMenu(call: (person: MenuPerson) => void, busy: boolean, access?: ContactFeedback): PersonMenu {
  const [state, setState] = useState<MenuState | undefined>(undefined);
  const [reporting, setReporting] = useState(false);

  const open: PersonMenu["open"] = (event, person, closeSettings) => {
    if (!person || person.mine || (!access && person.id === OWN_PERSONA)) return;
    event.preventDefault();
    event.stopPropagation();
    setReporting(false);
    setState({ anchor: event.currentTarget as HTMLElement, person, closeSettings });
  };
  const close = () => setState(undefined);

  const send: FeedbackSend | undefined =
    access &&
    ((payload: FeedbackPayload) => {
      const person = state?.person.id ?? "";
      const rest = payload.action === "rate" ? { stars: payload.stars } : { tags: payload.tags, note: payload.note };
      return access({ person, kind: payload.action, ...rest }).then(() => true);
    });

  let popover = null;
  if (state) {
    const { person } = state;
    const name = isPersona(person.id) && !access ? translate(personas[person.id].name) : person.name;
    popover = (
      <AnchoredPopover anchor={state.anchor} close={close} label={`${translate("Участник ·")} ${name}`}>
        <b class="truncate">{name}</b>
        {access || !isPersona(person.id) ? <StarScore person={person} /> : <StarScore demo={person.id} />}
        <button
          type="button"
          class="callContact"
          disabled={busy}
          onClick={() => {
            close();
            state.closeSettings?.();
            call(person);
          }}
        >
          <Phone aria-hidden="true" />
          {translate("Позвонить")}
        </button>
        {busy && <small>{translate("Сначала завершите текущий звонок")}</small>}
        <button type="button" class="reportAction" aria-expanded={reporting} onClick={() => setReporting(!reporting)}>
          <Star aria-hidden="true" />
          {translate("Оценить или пожаловаться")}
          <ChevronDown aria-hidden="true" class="expand" />
        </button>
        {reporting && <FeedbackPanel send={send} />}
      </AnchoredPopover>
    );
  }
  return { open, popover };
}

