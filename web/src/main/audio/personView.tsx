import type { VNode } from "preact";
import { Mic, MicOff } from "lucide-preact";
import { translate } from "../i18n";
import { CreatorMark, StarScore, type RatingRecord } from "../lobby/personBadges";
import { initialAvatar } from "../../shared/avatar";

export interface PersonViewProps {
  person?: RatingRecord;
  name: string;
  /** Absent: a named player; true: a guest; false: the local user in a pair call. */
  guest?: boolean;
  local: boolean;
  creator: boolean;
  /** The person's microphone is on. */
  on: boolean;
  /** The person is speaking. */
  active: boolean;
}

function portraitOf(name: string, guest: boolean | undefined): VNode {
  if (guest === undefined) return initialAvatar(name);
  return <img src={guest ? "/sasha.svg" : "/lera.webp"} alt="" draggable={false} />;
}

/** A seat's face, name and microphone state, with the rings while the person speaks. */
export function PersonView({ person, name, guest, local, creator, on, active }: PersonViewProps) {
  return (
    <div class={active ? "person speaking" : "person"} role="group" aria-label={active ? `${name}${translate(", говорит")}` : name}>
      <div class="portrait">
        {portraitOf(name, guest)}
        {creator && <CreatorMark />}
        {active && <span class="ripples" aria-hidden="true" />}
      </div>
      <div class="personLabel">
        {on ? <Mic aria-hidden="true" /> : <MicOff aria-hidden="true" class="pink" />}
        <span class="truncate" title={name}>
          {name}
        </span>
        {local && ` ${translate("(вы)")}`}
      </div>
      {person && <StarScore person={person} />}
    </div>
  );
}
