import { useState } from "preact/hooks";
import { ModalDialog } from "../../main/components/modalDialog";
import { translate } from "../../main/i18n";
import { acceptedRoomCode, ROOM_CODE_FIELD_LIMIT } from "../../main/invites/roomCode";

export interface RoomCodeDialogProps {
  /** Runs with the normalised code. */
  join: (roomCode: string) => void;
  close: () => void;
}

/** Reads a room code that a member of a room passed on. */
export function RoomCodeDialog({ join, close }: RoomCodeDialogProps) {
  const [typed, setTyped] = useState("");
  const code = acceptedRoomCode(typed);
  return (
    <ModalDialog title={translate("Войти по коду")} close={close}>
      <form
        class="invitePanel"
        onSubmit={(event) => {
          event.preventDefault();
          if (code !== undefined) join(code);
        }}
      >
        <label class="stack">
          <span>{translate("Код комнаты")}</span>
          <input
            autoFocus
            autoComplete="off"
            spellcheck={false}
            placeholder="XXXX-XXXX-XXXX"
            maxLength={ROOM_CODE_FIELD_LIMIT}
            value={typed}
            onInput={(event) => setTyped(event.currentTarget.value.slice(0, ROOM_CODE_FIELD_LIMIT))}
          />
        </label>
        <button type="submit" class="gold" disabled={code === undefined}>
          {translate("Подключиться")}
        </button>
      </form>
    </ModalDialog>
  );
}
