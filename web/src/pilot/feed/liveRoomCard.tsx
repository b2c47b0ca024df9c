import { Users } from "lucide-preact";
import { gameName } from "../../main/catalogue/games";
import { GameIcon } from "../../main/catalogue/gameViews";
import { translate } from "../../main/i18n";
import { CreatorMark, RoomDetailsButton, StarScore } from "../../main/lobby/personBadges";
import { PurposeList } from "../../main/lobby/purposes";
import { initialAvatar } from "../../shared/avatar";
import type { LiveRoom } from "../session/records";

export interface LiveRoomCardProps {
  room: LiveRoom;
  browsing: boolean;
  /** The room's interest label, already translated. */
  label?: string;
  matched: readonly number[];
  join: (room: LiveRoom) => void;
  about: (key: string) => void;
}

/** One live room as the carousel shows it, in front or peeking at a side. */
export function LiveRoomCard({ room, browsing, label, matched, join, about }: LiveRoomCardProps) {
  return (
    <>
      <div class="status">
        <span class="dot" />
        <span>{label ?? translate("Набор открыт")}</span>
        <span class="ml-auto">18+</span>
        <RoomDetailsButton open={() => about(room.key)} title={room.title} />
      </div>
      <div class={room.players.length > 2 ? "faces compactFaces" : "faces"}>
        {room.players.map((player) => (
          <span key={player.id} class="previewPlayer">
            {initialAvatar(player.name)}
            {room.creator === player.id && <CreatorMark />}
            <span class="name">{player.name}</span>
            <StarScore person={player} />
          </span>
        ))}
      </div>
      <div class="intro">
        <h3 title={room.title}>{room.title}</h3>
        {room.description ? <p title={room.description}>{room.description}</p> : <p>{translate("Выберем игру вместе")}</p>}
      </div>
      <div class="tags">
        {room.tags.length === 0 ? (
          <span>{translate("Выберем вместе")}</span>
        ) : (
          room.tags.map((appId) => (
            <span key={appId} title={gameName(appId)} data-match={matched.includes(appId) ? "" : undefined}>
              <GameIcon appId={appId} />
              {gameName(appId)}
            </span>
          ))
        )}
      </div>
      <PurposeList selected={room.purposes} />
      <div class="stats">
        <Users aria-hidden="true" />
        {`${room.players.length} ${translate("из")} ${room.capacity}`}
      </div>
      <button type="button" class="gold join" data-preview={translate("Посмотреть комнату")} onClick={() => join(room)}>
        {translate(browsing ? "Сменить комнату" : "Подключиться")}
      </button>
    </>
  );
}
