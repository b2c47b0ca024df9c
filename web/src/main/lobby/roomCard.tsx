import { Gamepad2, Users } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { GameIcon } from "../catalogue/gameViews";
import { OWN_PERSONA, personas, type Persona } from "../catalogue/personas";
import { pluralForm } from "../catalogue/pluralForm";
import { sharedGames } from "../catalogue/sharedGames";
import { translate } from "../i18n";
import { RoomDetailsButton } from "./personBadges";
import { PurposeList } from "./purposes";
import type { DemoRoom } from "./rooms";
import { SeatTile } from "./seatTile";

export interface RoomCardProps {
  room: DemoRoom;
  preview: boolean;
  current: boolean;
  interest?: { label: string; games: readonly number[] };
  join: (room: DemoRoom) => void;
  about: (key: string) => void;
  profile: (player: Persona) => void;
}

function sharedLine(room: DemoRoom): string {
  const players = room.players.some((player) => player.id === OWN_PERSONA) ? room.players : [...room.players, personas[OWN_PERSONA]];
  const games = sharedGames(players);
  if (games.hidden) return translate("Нет данных");
  const n = games.shared.length;
  return `${n} ${pluralForm(n, translate("общая игра"), translate("общие игры"), translate("общих игр"))}`;
}

/** One room of the demo feed, as the front card or a preview beside it. */
export function RoomCard({ room, preview, current, interest, join, about, profile }: RoomCardProps) {
  return (
    <>
      <div class="status">
        <span class="dot" />
        <span>{interest ? interest.label : translate("В онлайне")}</span>
        <span class="ml-auto">18+</span>
        <RoomDetailsButton open={() => about(room.key)} title={room.title} />
      </div>
      <div class={`faces count${room.players.length}`}>
        {room.players.map((player) => (
          <SeatTile key={player.id} player={player} creator={room.creator === player.id} profile={profile} small />
        ))}
      </div>
      <div class="intro">
        <h3 title={room.title}>{room.title}</h3>
        <p title={room.description}>{room.description}</p>
      </div>
      <div class="tags">
        {room.tags.length === 0 ? (
          <span>{translate("Выберем вместе")}</span>
        ) : (
          room.tags.map((appId) => (
            <span key={appId} data-match={interest?.games.includes(appId) ? "" : undefined}>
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
        <Gamepad2 aria-hidden="true" />
        {sharedLine(room)}
      </div>
      <button
        type="button"
        class="gold join"
        data-preview={preview ? translate("Посмотреть комнату") : undefined}
        onClick={() => join(room)}
      >
        {translate(current ? "Вернуться" : "Подключиться")}
      </button>
    </>
  );
}
