import { Minimize2 } from "lucide-preact";
import { translate } from "../i18n";
import { RoomDetailsButton } from "./personBadges";
import { roomKind, type DemoRoom } from "./rooms";
import { useLobbySlots } from "./slots";

/** The header of the lobby tab during a call. */
export function RoomHeader({ room, about, fold, editProfile }: { room: DemoRoom; about: () => void; fold: () => void; editProfile: () => void }) {
  const slots = useLobbySlots();
  return (
    <>
      <div class="roomTitle">
        <h2 class="truncate" title={room.title}>
          {room.title}
        </h2>
        <span class="dot" />
        <span>{`${room.players.length} ${translate("из")} ${room.capacity}`}</span>
        <RoomDetailsButton open={about} />
      </div>
      {roomKind(room.key) !== "direct" && slots.roomInvites?.(editProfile)}
      <button type="button" class="ml-auto fold" onClick={fold}>
        <Minimize2 aria-hidden="true" />
        {translate("Свернуть")}
      </button>
    </>
  );
}
