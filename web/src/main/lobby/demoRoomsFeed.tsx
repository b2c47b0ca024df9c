import { useState } from "preact/hooks";
import { Plus, SearchX } from "lucide-preact";
import { demoRecentGames, gameName } from "../catalogue/games";
import { GameIcon } from "../catalogue/gameViews";
import { OWN_PERSONA, personas, type Persona } from "../catalogue/personas";
import { translate } from "../i18n";
import { shownRoom, type DemoRoomDirectory } from "./demoRoomDirectory";
import { frontIndex, pageRows, shownRooms } from "./feedRules";
import { RoomCard } from "./roomCard";
import { RoomCarousel } from "./roomCarousel";
import { RoomDetails } from "./roomDetails";
import { RoomsTable } from "./roomsTable";
import { defaultRoomFilters, type DemoRoom, type RoomFilters } from "./rooms";
import { useLobbySlots } from "./slots";
import { useRoomView } from "./viewToggle";

export interface DemoRoomsFeedProps {
  directory: DemoRoomDirectory;
  filters: RoomFilters;
  update: (filters: RoomFilters) => void;
  front: number;
  setFront: (front: number) => void;
  /** The current call's room, only when it is an own room or a group channel. */
  current?: DemoRoom;
  /** The key of the current call's room, whatever its kind. */
  currentKey?: string;
  join: (room: DemoRoom) => void;
  profile: (player: Persona) => void;
  openCreate: () => void;
  paused: boolean;
}

function EmptyCard({ filters, update, openCreate }: Pick<DemoRoomsFeedProps, "filters" | "update" | "openCreate">) {
  return (
    <article class="room empty">
      <SearchX aria-hidden="true" />
      <h3>{translate("Нет подходящих комнат")}</h3>
      <p>{translate("Сейчас нет открытых мест с такими фильтрами.")}</p>
      {filters.game !== 0 && (
        <button type="button" onClick={() => update({ ...filters, game: 0 })}>
          {translate("Снять фильтр игры")}
        </button>
      )}
      <button type="button" onClick={() => update({ ...defaultRoomFilters })}>
        {translate("Сбросить фильтры")}
      </button>
      <button type="button" class="gold" onClick={openCreate}>
        <Plus aria-hidden="true" />
        {translate("Создать комнату")}
      </button>
    </article>
  );
}

/** The rooms tab: demo rooms as swipeable cards or a paged table. */
export function DemoRoomsFeed(props: DemoRoomsFeedProps) {
  const { directory, filters, update, front, setFront, current, currentKey, join, profile, openCreate, paused } = props;
  const slots = useLobbySlots();
  const [view] = useRoomView();
  const [page, setPage] = useState(0);
  const [details, setDetails] = useState<string | undefined>(undefined);

  const matching = shownRooms(current, directory.list(), filters).map(shownRoom);
  const interest = slots.interestMatching?.(matching, view === "table", () => setFront(0), () => profile(personas[OWN_PERSONA]));
  const rooms = interest?.rooms ?? matching;
  const recent = (slots.recentGames?.() ?? demoRecentGames).slice(0, 6);
  const detailsRoom = details === undefined ? undefined : rooms.find((room) => room.key === details);
  const index = frontIndex(front, rooms.length);

  return (
    <main class="home">
      {view === "table" ? (
        <RoomsTable
          rows={pageRows(rooms, page)}
          total={rooms.length}
          page={page}
          go={setPage}
          join={join}
          about={setDetails}
          reset={() => update({ ...defaultRoomFilters })}
          current={currentKey}
          notice={slots.safetyNotice?.(true)}
        />
      ) : (
        <>
          {slots.safetyNotice?.(false)}
          {interest?.tabs}
          <RoomCarousel
            items={rooms}
            index={index}
            select={setFront}
            paused={paused || details !== undefined}
            render={(room, preview) => (
              <RoomCard
                room={room}
                preview={preview}
                current={room.key === currentKey}
                interest={interest?.reason?.(room)}
                join={join}
                about={setDetails}
                profile={profile}
              />
            )}
            empty={interest?.notice ?? <EmptyCard filters={filters} update={update} openCreate={openCreate} />}
          />
          {interest?.steamLinked ? (
            <p class="feedStatus">{translate("Комнаты · демо")}</p>
          ) : (
            <div class="recent">
              <span>{translate("Недавние игры · демо")}</span>
              <div class="recentIcons">
                {recent.map((appId) => (
                  <button
                    key={appId}
                    type="button"
                    class="plain"
                    title={gameName(appId)}
                    aria-label={gameName(appId)}
                    aria-pressed={filters.game === appId}
                    onClick={() => update({ ...filters, game: filters.game === appId ? 0 : appId })}
                  >
                    <GameIcon appId={appId} />
                  </button>
                ))}
              </div>
            </div>
          )}
        </>
      )}
      {details !== undefined && <RoomDetails room={detailsRoom} close={() => setDetails(undefined)} />}
    </main>
  );
}
