import type { ComponentType, VNode } from "preact";
import { Mic, MicOff } from "lucide-preact";
import { translate } from "../i18n";
import { initialAvatar } from "../../shared/avatar";

/** A person's rating as the service reports it; absent for the demo's and unknown people. */
export interface RatingRecord {
  rating?: number | null;
  reviews?: number;
}

/** The person badges that the person cards provide; empty until those views are in. */
export interface PersonBadges {
  CreatorMark?: ComponentType;
  StarScore?: ComponentType<{ person: RatingRecord }>;
}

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
  badges?: PersonBadges;
}

function portraitOf(name: string, guest: boolean | undefined): VNode {
  if (guest === undefined) return initialAvatar(name);
  return <img src={guest ? "/sasha.svg" : "/lera.webp"} alt="" draggable={false} />;
}

/** A seat's face, name and microphone state, with the rings while the person speaks. */
export function PersonView({ person, name, guest, local, creator, on, active, badges }: PersonViewProps) {
  const { CreatorMark, StarScore } = badges ?? {};
  return (
    <div class={active ? "person speaking" : "person"} role="group" aria-label={active ? `${name}${translate(", говорит")}` : name}>
      <div class="portrait">
        {portraitOf(name, guest)}
        {creator && CreatorMark && <CreatorMark />}
        {active && <span class="ripples" aria-hidden="true" />}
      </div>
      <div class="personLabel">
        {on ? <Mic aria-hidden="true" /> : <MicOff aria-hidden="true" class="pink" />}
        <span class="truncate" title={name}>
          {name}
        </span>
        {local && ` ${translate("(вы)")}`}
      </div>
      {person && StarScore && <StarScore person={person} />}
    </div>
  );
}
