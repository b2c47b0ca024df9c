import type { ComponentChildren } from "preact";
import { ChevronLeft, ChevronRight } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { demoRatings, purposeCatalogue, type Persona } from "../catalogue/personas";
import { ratingText } from "../catalogue/ratings";
import { translate } from "../i18n";
import { pageCount } from "./feedRules";
import { RoomDetailsButton } from "./personBadges";
import type { Room } from "./rooms";

/** A player as the table's tooltip lists them. */
export type TablePlayer = Persona | { id: string; name: string; rating?: unknown };

function playerLine(player: TablePlayer): string {
  const persona = "library" in player;
  const rating = persona ? demoRatings[player.id] : player.rating;
  const name = persona ? translate(player.name) : player.name;
  return `${name}  ★ ${ratingText(rating)}`;
}

export interface RoomsTableProps<R extends Room<TablePlayer>> {
  rows: readonly R[];
  total: number;
  page: number;
  go: (page: number) => void;
  join: (room: R) => void;
  about: (key: string) => void;
  reset: () => void;
  current?: string;
  browsing?: boolean;
  /** The compact safety notice, when the link-safety views are there. */
  notice?: ComponentChildren;
}

export function RoomsTable<R extends Room<TablePlayer>>({ rows, total, page, go, join, about, reset, current, browsing = false, notice }: RoomsTableProps<R>) {
  const pages = pageCount(total);
  return (
    <section class="listings">
      {rows.length === 0 ? (
        <div class="noRows">
          <p>{translate("Нет подходящих комнат")}</p>
          <button type="button" onClick={reset}>
            {translate("Сбросить фильтры")}
          </button>
        </div>
      ) : (
        <div class="tableScroll" key={page}>
          <table>
            <thead>
              <tr>
                <th>{translate("Комната")}</th>
                <th>{translate("Игры")}</th>
                <th>{translate("Цель встречи")}</th>
                <th>{translate("Участники")}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {rows.map((room) => {
                const goals = (room.purposes ?? []).flatMap((id) => purposeCatalogue.filter((p) => p.id === id));
                return (
                  <tr key={room.key}>
                    <td>
                      <b>{room.title}</b>
                      <br />
                      <small title={room.description}>{room.description}</small>
                    </td>
                    <td>{room.tags.length ? room.tags.map(gameName).join(" · ") : translate("Выберем вместе")}</td>
                    <td>
                      {goals.length
                        ? goals.map((goal) => (
                            <span key={goal.id} class="rowGoal">
                              {goal.icon} {translate(goal.label)}
                            </span>
                          ))
                        : "—"}
                    </td>
                    <td title={room.players.map(playerLine).join("\n")}>{`${room.players.length} / ${room.capacity}`}</td>
                    <td>
                      <div class="rowActions">
                        <button type="button" class="gold" onClick={() => join(room)}>
                          {translate(room.key === current ? "Вернуться" : browsing ? "Сменить комнату" : "Подключиться")}
                        </button>
                        <RoomDetailsButton open={() => about(room.key)} title={room.title} />
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <footer>
        <span>{`${translate("Комнат")} · ${total}`}</span>
        {notice}
        <button type="button" class="round" aria-label={translate("Предыдущая страница")} disabled={page === 0} onClick={() => go(page - 1)}>
          <ChevronLeft aria-hidden="true" />
        </button>
        <span>{`${page + 1} / ${pages}`}</span>
        <button
          type="button"
          class="round"
          aria-label={translate("Следующая страница")}
          disabled={page + 1 >= pages}
          onClick={() => go(page + 1)}
        >
          <ChevronRight aria-hidden="true" />
        </button>
      </footer>
    </section>
  );
}
