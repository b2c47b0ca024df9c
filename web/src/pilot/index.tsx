// Entry of the voice module, loaded on demand by the main page.
import { Room, type RoomOptions } from "livekit-client";
import { translate } from "../main/i18n";
import type { VoiceModuleProps } from "../load/voiceModuleProps";
import "./pilot.css";

const roomOptions: RoomOptions = { adaptiveStream: true, dynacast: true };

export function createRoom(): Room {
  return new Room(roomOptions);
}

/** The voice module's frame: the shell's navigation and account menu, and the way back to the home tab. */
export function VoiceModule({ mode, close, navigation, accountMenu }: VoiceModuleProps) {
  return (
    <div class="voiceModule" data-mode={mode}>
      <header>
        <button type="button" class="gold" onClick={close}>
          {translate("Вернуться")}
        </button>
      </header>
      {navigation}
      <div class="accountDock">{accountMenu}</div>
    </div>
  );
}
