import { useState } from "preact/hooks";
import { Search, X } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { GameGrid, GameIcon } from "../catalogue/gameViews";
import type { PurposeId } from "../catalogue/personas";
import { translate } from "../i18n";
import type { RoomFormRecord } from "./demoRoomDirectory";
import { PurposePicker } from "./purposes";
import {
  DESCRIPTION_LIMIT,
  GAME_LIMIT,
  SEAT_CHOICES,
  TITLE_LIMIT,
  enterPick,
  searchGames,
  seatDisabled,
  startCapacity,
  submitDisabled,
  toggleGame,
} from "./roomFormRules";
import type { Room } from "./rooms";

export interface RoomFormProps {
  create: (form: RoomFormRecord) => void;
  initial?: Room<unknown>;
  minimum?: number;
  submit?: string;
}

/** Creates a room, or edits the listing of the room the user is in. */
export function RoomForm({ create, initial, minimum = 2, submit = "Создать и войти" }: RoomFormProps) {
  const [title, setTitle] = useState(initial?.title ?? "");
  const [description, setDescription] = useState(initial?.description ?? "");
  const [purposes, setPurposes] = useState<PurposeId[]>([...(initial?.purposes ?? [])]);
  const [search, setSearch] = useState("");
  const [capacity, setCapacity] = useState(() => startCapacity(minimum, initial?.capacity));
  const [games, setGames] = useState<number[]>([...(initial?.tags ?? [])]);
  const matches = searchGames(search);

  return (
    <form
      class="createRoom"
      onSubmit={(event) => {
        event.preventDefault();
        if (title.trim() === "" || submitDisabled(capacity, minimum)) return;
        create({ title: title.trim(), description: description.trim(), purposes, tags: games, capacity });
      }}
    >
      <div class="stack">
        <label class="stack">
          <span>{translate("Название")}</span>
          <input
            name="title"
            required
            maxLength={TITLE_LIMIT}
            pattern=".*\S.*"
            placeholder={translate("Например, «Вечер в кооперативе»")}
            value={title}
            onInput={(event) => setTitle(event.currentTarget.value.slice(0, TITLE_LIMIT))}
          />
        </label>
        <label class="stack">
          <span>{translate("Описание")}</span>
          <input
            name="description"
            maxLength={DESCRIPTION_LIMIT}
            placeholder={translate("Кого ищете?")}
            value={description}
            onInput={(event) => setDescription(event.currentTarget.value.slice(0, DESCRIPTION_LIMIT))}
          />
        </label>
        <span>{translate("Мест вместе с вами · 18+")}</span>
        <div class="seatChoices">
          {SEAT_CHOICES.map((seats) => (
            <button
              key={seats}
              type="button"
              class="round"
              disabled={seatDisabled(seats, minimum)}
              aria-pressed={capacity === seats}
              onClick={() => setCapacity(seats)}
            >
              {seats}
            </button>
          ))}
        </div>
        <span>{translate("Цель встречи")}</span>
        <PurposePicker selected={purposes} choose={setPurposes} />
        {minimum > 8 && <p role="note">{translate("В комнате нет свободных мест")}</p>}
      </div>
      <div class="gamesColumn stack">
        <span class="pickerTitle">
          {translate("Игры на вечер · до двух")} <b>{`${games.length} / ${GAME_LIMIT}`}</b>
        </span>
        <label class="gameSearch">
          <Search aria-hidden="true" />
          <input
            type="search"
            aria-label={translate("Поиск игр")}
            placeholder={translate("Название игры или Steam AppID")}
            value={search}
            onInput={(event) => setSearch(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              setGames((chosen) => enterPick(chosen, search));
            }}
          />
        </label>
        {games.length > 0 && (
          <div class="pickedGames">
            {games.map((appId) => (
              <button
                key={appId}
                type="button"
                aria-label={`${translate("Убрать игру")} ${gameName(appId)}`}
                onClick={() => setGames((chosen) => toggleGame(chosen, appId))}
              >
                <GameIcon appId={appId} />
                {gameName(appId)}
                <X aria-hidden="true" />
              </button>
            ))}
          </div>
        )}
        {matches.length > 0 ? (
          <GameGrid key={search} selected={games} offered={matches} limit={GAME_LIMIT} pick={(appId) => setGames((chosen) => toggleGame(chosen, appId))} />
        ) : (
          <p role="status">{translate("Ничего не найдено")}</p>
        )}
        <button type="submit" class="gold" disabled={submitDisabled(capacity, minimum)}>
          {translate(submit)}
        </button>
      </div>
    </form>
  );
}
