import type { ComponentChildren } from "preact";
import { Star, Users } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { demoRatings, OWN_PERSONA, type Persona } from "../catalogue/personas";
import { meanRating, ratedCount, ratingText, validRating } from "../catalogue/ratings";
import { ModalDialog } from "../components/modalDialog";
import { translate } from "../i18n";
import { useLocalProfile } from "../profile/profileRecord";
import { avatarUrl, initialAvatar } from "../../shared/avatar";
import { CreatorMark } from "./personBadges";
import { PurposeList } from "./purposes";
import { NO_CREATOR, type Room } from "./rooms";

/** One player as the details show them. */
export interface DetailsEntry {
  id: string;
  name: string;
  rating?: unknown;
  picture?: string;
}

/** A live player record: an id, a name and perhaps a rating. */
export interface LivePlayer {
  id: string;
  name: string;
  rating?: unknown;
}

export type DetailsPlayer = Persona | LivePlayer;

function isPersona(player: DetailsPlayer): player is Persona {
  return "library" in player;
}

export function detailsEntries(players: readonly DetailsPlayer[], ownName: string): DetailsEntry[] {
  return players.map((player) => {
    if (!isPersona(player)) return { id: player.id, name: player.name, rating: player.rating };
    const name = player.id === OWN_PERSONA ? ownName : translate(player.name);
    return { id: player.id, name, rating: demoRatings[player.id], picture: avatarUrl(player.id) };
  });
}

export function roomStatus(room: Room<unknown>): string {
  if (!room.open) return "Набор закрыт";
  return room.players.length >= room.capacity ? "Мест нет" : "Набор открыт";
}

function creatorText(room: Room<DetailsPlayer>, entries: readonly DetailsEntry[]): ComponentChildren {
  const creator = entries.find((entry) => entry.id === room.creator);
  if (creator) {
    return (
      <>
        <CreatorMark /> {creator.name}
      </>
    );
  }
  return translate(room.creator === NO_CREATOR ? "Создатель вышел" : "Не указан");
}

function Facts({ room, extra }: { room: Room<DetailsPlayer>; extra?: ComponentChildren }) {
  const { bio } = useLocalProfile();
  const entries = detailsEntries(room.players, bio.name);
  const ratings = entries.map((entry) => entry.rating);
  const mean = meanRating(ratings);
  const rated = ratedCount(ratings);
  const count = `${room.players.length} ${translate("из")} ${room.capacity}`;
  return (
    <div class="roomFacts">
      <p class="infoStatus">
        {translate(roomStatus(room))} · 18+ <Users aria-hidden="true" /> {count}
      </p>
      <h3>{room.title}</h3>
      {room.description && <p>{room.description}</p>}
      <dl>
        <dt>{translate("Создатель лобби")}</dt>
        <dd>{creatorText(room, entries)}</dd>
        <dt>{translate("Средний рейтинг")}</dt>
        <dd class="meanScore">
          <Star aria-hidden="true" fill={mean === undefined ? "none" : "currentColor"} />
          {mean === undefined ? translate("Нет оценок") : `${ratingText(mean)} / 5`}
        </dd>
        {rated > 0 && rated < entries.length && (
          <>
            <dt>{translate("С оценками")}</dt>
            <dd>{`${rated} ${translate("из")} ${entries.length}`}</dd>
          </>
        )}
        <dt>{translate("Игры")}</dt>
        <dd>{room.tags.length ? room.tags.map(gameName).join(" · ") : translate("Выберем вместе")}</dd>
        <dt>{translate("Цель встречи")}</dt>
        <dd>{room.purposes?.length ? <PurposeList selected={room.purposes} full /> : translate("Без тегов")}</dd>
      </dl>
      <ul class="rosterList">
        {entries.map((entry) => {
          const rating = validRating(entry.rating);
          return (
            <li key={entry.id}>
              <span class="miniFace">{entry.picture ? <img src={entry.picture} alt="" draggable={false} /> : initialAvatar(entry.name)}</span>
              <span class="truncate" title={entry.name}>
                {entry.name}
              </span>
              <span class="starScore">
                <Star aria-hidden="true" fill={rating === undefined ? "none" : "currentColor"} />
                {ratingText(rating)}
              </span>
            </li>
          );
        })}
      </ul>
      {extra}
    </div>
  );
}

/** The dialog "О комнате" for a listed room or the current one; a room gone from the list says so. */
export function RoomDetails({ room, close, extra }: { room?: Room<DetailsPlayer>; close: () => void; extra?: ComponentChildren }) {
  return (
    <ModalDialog title={translate("О комнате")} close={close}>
      {room ? <Facts room={room} extra={extra} /> : <p>{translate("Комната больше не доступна в подборе")}</p>}
    </ModalDialog>
  );
}
