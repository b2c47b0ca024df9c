import { Mic, MicOff } from "lucide-preact";
import { OWN_PERSONA, type Persona } from "../catalogue/personas";
import { translate } from "../i18n";
import { useLocalProfile } from "../profile/profileRecord";
import { avatarUrl } from "../../shared/avatar";
import { CreatorMark, StarScore } from "./personBadges";
import { PersonCard } from "./personCard";
import { useVolumeLevels } from "./volumeLevels";

export interface SeatTileProps {
  player: Persona;
  creator: boolean;
  profile: (player: Persona) => void;
  small?: boolean;
  live?: boolean;
  muted?: boolean;
}

/** A persona's seat in the demo; the user's own seat shows the profile's name and age. */
export function SeatTile({ player, creator, profile, small = false, live = false, muted = false }: SeatTileProps) {
  const { bio } = useLocalProfile();
  const levels = useVolumeLevels();
  const mine = player.id === OWN_PERSONA;
  const name = mine ? bio.name : translate(player.name);
  const age = mine ? bio.age : player.age;
  let label = `${translate("Профиль")} ${name}`;
  if (live) label += translate(", говорит");
  if (muted) label += translate(", микрофон выключен");
  const tile = (
    <button
      type="button"
      class={live ? "person speaking" : "person"}
      aria-label={label}
      onClick={() => profile(player)}
      onContextMenu={
        mine
          ? (event) => {
              event.preventDefault();
              profile(player);
            }
          : undefined
      }
    >
      <span class="portrait">
        <img src={avatarUrl(player.id)} alt="" draggable={false} />
        {creator && <CreatorMark />}
        {live && !small && <span class="ripples" aria-hidden="true" />}
      </span>
      <span class="personLabel">
        {!small && (muted ? <MicOff aria-hidden="true" class="pink" /> : <Mic aria-hidden="true" />)}
        <span class="truncate">
          {name}
          {small ? `, ${age}` : mine ? ` ${translate("(вы)")}` : null}
        </span>
      </span>
      <StarScore demo={player.id} />
    </button>
  );
  if (mine) return tile;
  return (
    <PersonCard small={small} name={name} value={levels.level(player.id)} change={(level) => levels.change(player.id, level)}>
      {tile}
    </PersonCard>
  );
}
