import { MessageSquare } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { OWN_PERSONA, personas, type Persona } from "../catalogue/personas";
import { sharedGames } from "../catalogue/sharedGames";
import { translate } from "../i18n";
import { avatarUrl } from "../../shared/avatar";
import { StarScore } from "./personBadges";
import { useLobbySlots } from "./slots";
import { useVolumeLevels } from "./volumeLevels";

export interface PersonaProfileProps {
  persona: Persona;
  /** The demo's hidden-library switch. */
  maxLibraryHidden: boolean;
  /** Opens the direct-messages tab on this persona and closes the dialog. */
  message: () => void;
}

/** Content of the shell's "profile" dialog for a persona other than the user. */
export function PersonaProfileDialog({ persona, maxLibraryHidden, message }: PersonaProfileProps) {
  const slots = useLobbySlots();
  const levels = useVolumeLevels();
  const name = translate(persona.name);
  const hidden = persona.id === "max" && maxLibraryHidden;
  const shared = sharedGames([persona, personas[OWN_PERSONA]]).shared;
  return (
    <div class="stack profile">
      <div class="identity">
        <img src={avatarUrl(persona.id)} alt="" draggable={false} />
        <h3>{`${name}, ${persona.age}`}</h3>
      </div>
      <StarScore demo={persona.id} />
      <p>{translate("Русский · 18+ · Демо")}</p>
      {slots.volumeSlider?.({ name, value: levels.level(persona.id), change: (level) => levels.change(persona.id, level) })}
      <small>{translate("Профиль Steam не указан")}</small>
      {hidden ? (
        <b>{translate("Нет данных")}</b>
      ) : (
        <>
          <b>{translate("Общие игры")}</b>
          <p>{shared.length ? shared.map(gameName).join(" · ") : translate("Нет общих игр")}</p>
        </>
      )}
      <button type="button" class="gold" onClick={message}>
        <MessageSquare aria-hidden="true" />
        {translate("Личное сообщение")}
      </button>
    </div>
  );
}
