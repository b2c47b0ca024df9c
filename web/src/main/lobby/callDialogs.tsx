import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { editedOrSource, translate } from "../i18n";
import { shownRoom, type RoomFormRecord } from "./demoRoomDirectory";
import { RoomForm } from "./roomForm";
import { recruitMinimum } from "./roomFormRules";
import type { DemoRoom } from "./rooms";

/** A switch dialog's text with its two choices: end the call and go, or stay. */
export function SwitchChoice({ text, confirm, stay }: { text: ComponentChildren; confirm: () => void; stay: () => void }) {
  return (
    <div class="stack">
      <p>{text}</p>
      <button type="button" class="gold" onClick={confirm}>
        {translate("Завершить и перейти")}
      </button>
      <button type="button" onClick={stay}>
        {translate("Остаться")}
      </button>
    </div>
  );
}

/** Content of the shell's "switch" dialog. */
export function SwitchDialog({ title, confirm, stay }: { title: string; confirm: () => void; stay: () => void }) {
  const text = (
    <>
      {translate("Текущий звонок «")}
      {title}
      {translate("» завершится. В новый звонок вы войдёте с выключенным микрофоном.")}
    </>
  );
  return <SwitchChoice text={text} confirm={confirm} stay={stay} />;
}

/** Content of the shell's "recruit" dialog: list the room, or stop listing it. */
export function RecruitDialog({ room, save }: { room: DemoRoom; save: (room: DemoRoom, listed: boolean) => void }) {
  // The form starts from the room as shown; a name or description left as it was keeps the room's own text.
  const [filled] = useState(() => shownRoom(room));
  const publish = (form: RoomFormRecord) =>
    save(
      {
        ...room,
        ...form,
        title: editedOrSource(form.title, filled.title, room.title),
        description: editedOrSource(form.description, filled.description, room.description),
        open: true,
      },
      true,
    );
  return (
    <div class="stack">
      <RoomForm
        create={publish}
        initial={filled}
        minimum={recruitMinimum(room.players.length, room.open)}
        submit={room.open ? "Сохранить" : "Начать подбор"}
      />
      {room.open && (
        <button type="button" onClick={() => save({ ...room, open: false }, false)}>
          {translate("Закрыть набор")}
        </button>
      )}
    </div>
  );
}

/** The own room's open toggle under its details. */
export function OpenToggle({ room, save }: { room: DemoRoom; save: (room: DemoRoom) => void }) {
  return (
    <button type="button" onClick={() => save({ ...room, open: !room.open })}>
      {translate(room.open ? "Закрыть набор" : "Открыть набор")}
    </button>
  );
}

/** The settings dialog's demo controls, while Max sits in the room. */
export function DemoControls({ room, hidden, setHidden, maxVote }: { room: DemoRoom; hidden: boolean; setHidden: (on: boolean) => void; maxVote: () => void }) {
  if (!room.players.some((player) => player.id === "max")) return null;
  return (
    <div class="stack">
      <label class="check">
        <input type="checkbox" checked={hidden} onChange={(event) => setHidden(event.currentTarget.checked)} />
        {translate("Скрытая библиотека Макса")}
      </label>
      {room.key === "horror" && !hidden && (
        <button type="button" onClick={maxVote}>
          {translate("Голос Макса за Lethal Company")}
        </button>
      )}
    </div>
  );
}
