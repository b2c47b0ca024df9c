import type { VNode } from "preact";
import { useState } from "preact/hooks";
import { Hash, Plus, RadioTower, SlidersHorizontal } from "lucide-preact";
import { GameOptions } from "../../main/catalogue/gameViews";
import { purposeCatalogue } from "../../main/catalogue/personas";
import { ModalDialog } from "../../main/components/modalDialog";
import { translate } from "../../main/i18n";
import type { RoomFormRecord } from "../../main/lobby/demoRoomDirectory";
import { RoomCarousel } from "../../main/lobby/roomCarousel";
import { RoomDetails } from "../../main/lobby/roomDetails";
import { RoomFilterForm } from "../../main/lobby/roomFilterForm";
import { RoomForm } from "../../main/lobby/roomForm";
import { defaultRoomFilters, type RoomFilters } from "../../main/lobby/rooms";
import { RoomsTable } from "../../main/lobby/roomsTable";
import { useLobbySlots } from "../../main/lobby/slots";
import { ViewToggle } from "../../main/lobby/viewToggle";
import { RoomCodeDialog } from "../invites/roomCodeDialog";
import type { LiveRoom } from "../session/records";
import { changeFilters, defaultLiveFilters, emptyCardText, feedRooms, frontCardIndex, liveFiltersActive, type LiveFilters } from "./liveFeedRules";
import { LiveRoomCard } from "./liveRoomCard";

/** Where a way into a room leads; the session sends `join` for the first two and `create` for a form. */
export type JoinTarget = { key: string } | { roomCode: string } | RoomFormRecord;

/** What interest matching gives the feed for its rooms. */
export interface FeedInterest {
  tabs: VNode;
  notice: VNode | null;
  list: LiveRoom[];
  label: (room: LiveRoom) => string | undefined;
  reason: ReadonlyMap<string, readonly number[]>;
  /** Interest mode is on. */
  enabled: boolean;
}

export type UseFeedInterest = (input: {
  rooms: readonly LiveRoom[];
  table: boolean;
  example: boolean;
  openProfile: () => void;
  tabChanged: () => void;
}) => FeedInterest;

export interface LiveRoomsFeedProps {
  rooms: readonly LiveRoom[];
  total: number;
  filters: LiveFilters;
  setFilters: (filters: LiveFilters) => void;
  table: boolean;
  join: (target: JoinTarget) => void;
  paused: boolean;
  browsing: boolean;
  editProfile: () => void;
  /** The room of the running call, never listed. */
  currentKey?: string;
  /** Interest matching of the Steam views; always the same hook, or always absent. */
  useInterest?: UseFeedInterest;
}

type FeedDialog = "" | "code" | "create" | "filters";

function asRoomFilters(filters: LiveFilters): RoomFilters {
  const purpose = purposeCatalogue.find((entry) => entry.id === filters.purpose)?.id ?? "";
  return { ...defaultRoomFilters, game: filters.game, capacity: filters.capacity, purpose };
}

function EmptyCard({ filters, setFilters, browsing }: Pick<LiveRoomsFeedProps, "filters" | "setFilters" | "browsing">) {
  const text = emptyCardText(filters, browsing);
  return (
    <article class="room empty">
      <RadioTower aria-hidden="true" />
      <h3>{translate(text.heading)}</h3>
      <p>{translate(text.text)}</p>
      {text.resetFilters && (
        <button type="button" onClick={() => setFilters({ ...defaultLiveFilters })}>
          {translate("Сбросить фильтры")}
        </button>
      )}
      {text.allGames && (
        <button type="button" onClick={() => setFilters(changeFilters(filters, { game: 0 }))}>
          {translate("Все игры")}
        </button>
      )}
    </article>
  );
}

/** The directory of live rooms: cards or a paged table, and every way into a room. */
export function LiveRoomsFeed(props: LiveRoomsFeedProps) {
  const { rooms, total, filters, setFilters, table, join, paused, browsing, editProfile, currentKey, useInterest } = props;
  const slots = useLobbySlots();
  const [dialog, setDialog] = useState<FeedDialog>("");
  const [details, setDetails] = useState<string | undefined>(undefined);
  const [frontKey, setFrontKey] = useState<string | undefined>(undefined);

  const matching = feedRooms(rooms, filters, currentKey);
  const interest = useInterest?.({ rooms: matching, table, example: false, openProfile: editProfile, tabChanged: () => setFrontKey(undefined) });
  const shown = interest?.list ?? matching;
  const front = frontCardIndex(shown, frontKey);
  const detailsRoom = details === undefined ? undefined : shown.find((room) => room.key === details);
  const closeDialog = () => setDialog("");
  const joinRoom = (room: LiveRoom) => join({ key: room.key });

  const bar = (
    <div class="feedBar">
      <label class="gameMenu">
        <select
          aria-label={translate("Игра")}
          value={String(filters.game)}
          onChange={(event) => setFilters(changeFilters(filters, { game: Number(event.currentTarget.value) }))}
        >
          <option value="0">{translate("Все игры")}</option>
          <GameOptions />
        </select>
      </label>
      <button
        type="button"
        class="round"
        aria-label={translate("Фильтры")}
        title={translate("Фильтры")}
        aria-pressed={liveFiltersActive(filters)}
        onClick={() => setDialog("filters")}
      >
        <SlidersHorizontal aria-hidden="true" />
      </button>
      <ViewToggle />
      {!browsing && (
        <>
          <button type="button" onClick={() => setDialog("code")}>
            <Hash aria-hidden="true" />
            {translate("Войти по коду")}
          </button>
          <button type="button" class="gold" onClick={() => setDialog("create")}>
            <Plus aria-hidden="true" />
            {translate("Создать комнату")}
          </button>
        </>
      )}
    </div>
  );

  const carouselPaused = paused || dialog !== "" || details !== undefined;

  return (
    <main class="home feed">
      {bar}
      {table ? (
        <RoomsTable
          rows={shown}
          total={total}
          page={filters.page}
          go={(page) => setFilters({ ...filters, page })}
          join={joinRoom}
          about={setDetails}
          reset={() => setFilters({ ...defaultLiveFilters })}
          browsing={browsing}
          notice={slots.safetyNotice?.(true)}
        />
      ) : (
        <>
          {slots.safetyNotice?.(false)}
          {interest?.tabs}
          <RoomCarousel
            items={shown}
            index={front}
            select={(index) => setFrontKey(shown[index]?.key)}
            paused={carouselPaused}
            variant="onlineCard"
            render={(room) => (
              <LiveRoomCard
                room={room}
                browsing={browsing}
                label={interest?.label(room)}
                matched={interest?.reason.get(room.key) ?? []}
                join={joinRoom}
                about={setDetails}
              />
            )}
            empty={interest?.notice ?? <EmptyCard filters={filters} setFilters={setFilters} browsing={browsing} />}
          />
          {!interest?.notice && (
            <p class="feedStatus">
              {translate(interest?.enabled ? "Три недавние игры Steam и предпочтения из профиля" : "Лента обновляется автоматически")}
            </p>
          )}
        </>
      )}
      {details !== undefined && <RoomDetails room={detailsRoom} close={() => setDetails(undefined)} />}
      {dialog === "code" && (
        <RoomCodeDialog
          join={(roomCode) => {
            closeDialog();
            join({ roomCode });
          }}
          close={closeDialog}
        />
      )}
      {dialog === "create" && (
        <ModalDialog title={translate("Создать комнату")} width="roomForm" close={closeDialog}>
          <RoomForm
            create={(form) => {
              closeDialog();
              join({ title: form.title, description: form.description, purposes: form.purposes, tags: form.tags, capacity: form.capacity });
            }}
          />
        </ModalDialog>
      )}
      {dialog === "filters" && (
        <ModalDialog title={translate("Фильтры")} close={closeDialog}>
          <RoomFilterForm
            filters={asRoomFilters(filters)}
            live
            update={(next) => {
              setFilters({ game: next.game, capacity: next.capacity, purpose: next.purpose ?? "", page: 0 });
              closeDialog();
            }}
          />
        </ModalDialog>
      )}
    </main>
  );
}
