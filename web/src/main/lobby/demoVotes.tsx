import { useState } from "preact/hooks";
import { Check, ExternalLink, Gift } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { GameIcon } from "../catalogue/gameViews";
import { personaGenitive, OWN_PERSONA, type Persona } from "../catalogue/personas";
import { pluralForm } from "../catalogue/pluralForm";
import { sharedGames } from "../catalogue/sharedGames";
import { translate } from "../i18n";
import { useGamePeek } from "../steam/gamePeek";
import type { DemoCall } from "./rooms";
import { ballotCount, firstShortlist, moreGames, showGame } from "./shortlist";
import { useLobbySlots } from "./slots";
import { VoteAside } from "./voteAside";

export interface DemoVotesProps {
  call: DemoCall;
  /** The shell applies the user's vote to the current call; it answers whether the vote was taken. */
  vote: (game: number) => boolean;
  notify: (text: string) => void;
}

/** The demo's game vote: shared games to vote on, a short list that refreshes without losing votes. */
export function DemoVotes({ call, vote, notify }: DemoVotesProps) {
  const slots = useLobbySlots();
  const games = sharedGames(call.room.players);
  const { shared, partial } = games;
  const [shown, setShown] = useState(() => firstShortlist(shared));
  const [seen, setSeen] = useState(() => firstShortlist(shared));
  const mine = call.votes.lera as number | undefined;
  const [selection, setSelection] = useState<number | undefined>(mine);
  const [expanded, setExpanded] = useState(false);
  const [giftTarget, setGiftTarget] = useState<{ game: number; missing: Persona } | undefined>(undefined);
  const ballots = Object.values(call.votes);

  const select = (game: number) => {
    if (!shown.includes(game)) {
      setShown(showGame(shown, call.votes, game));
      setSeen((old) => (old.includes(game) ? old : [...old, game]));
    }
    setSelection(game);
  };

  const more = () => {
    const outcome = moreGames(shared, shown, call.votes, seen);
    if (outcome.changed) {
      setShown(outcome.shown);
      setSeen(outcome.seen);
      if (selection !== undefined && !outcome.shown.includes(selection)) setSelection(mine);
    }
    notify(translate(outcome.notice));
  };

  const voteFor = (game = selection) => {
    if (game === undefined) return;
    if (game === mine) {
      notify(translate("Выберите другую игру в списке"));
      return;
    }
    if (vote(game)) notify(`${translate("Ваш голос за")} ${gameName(game)}`);
  };

  const peek = useGamePeek((game) => {
    select(game);
    voteFor(game);
  });

  const partialShown = expanded ? partial : partial.slice(0, 2);
  const content = (
    <>
      {peek.panel}
      {giftTarget && slots.giftDialog?.(giftTarget.game, giftTarget.missing, () => setGiftTarget(undefined))}
      <p aria-live="polite">{`${translate("Проголосовали")} ${ballots.length} ${translate("из")} ${call.room.players.length}`}</p>
      <div class="gamesScroll">
        {games.hidden ? (
          <p>{translate("Нет данных · часть библиотек скрыта. Договоритесь об игре в чате.")}</p>
        ) : (
          <>
            <b>{`${translate("Есть у всех:")} ${shared.length} ${pluralForm(shared.length, translate("игра"), translate("игры"), translate("игр"))}`}</b>
            {shared.length === 0 && <p>{translate("Общих игр пока нет. Можно просто поговорить.")}</p>}
            <div role="radiogroup" aria-label={translate("Выбор игры")}>
              {shown.map((game) => {
                const n = ballotCount(call.votes, game);
                return (
                  <label key={game} class={selection === game ? "gameRow chosen" : "gameRow"} {...peek.row(game)}>
                    {peek.icon(game)}
                    <span class="gameName">{gameName(game)}</span>
                    <span class="ml-auto">{`${n} ${pluralForm(n, translate("голос"), translate("голоса"), translate("голосов"))}`}</span>
                    <input type="radio" name="game" aria-label={gameName(game)} checked={selection === game} onChange={() => select(game)} />
                  </label>
                );
              })}
            </div>
            {partial.length > 0 && (
              <>
                <b>
                  {translate("Есть не у всех")}
                  {partial.length > 2 && (
                    <button
                      type="button"
                      class="plain"
                      aria-label={expanded ? translate("Свернуть список игр") : undefined}
                      aria-expanded={expanded}
                      onClick={() => setExpanded(!expanded)}
                    >
                      {expanded ? translate("Скрыть список") : `${translate("Ещё")} +${partial.length - 2}`}
                    </button>
                  )}
                </b>
                {partialShown.map(({ game, missing }) => (
                  <div key={game} class="gameRow missing" {...peek.row(game, false)}>
                    <GameIcon appId={game} />
                    <button
                      type="button"
                      class="plain gameName"
                      title={translate("Открыть магазин Steam")}
                      disabled={!slots.openStore}
                      onClick={() => slots.openStore?.(game).catch(() => notify(translate("Не удалось открыть Steam")))}
                    >
                      {gameName(game)}
                      <small class="pink">{`${translate("Нет у")} ${translate(personaGenitive[missing.id])}`}</small>
                    </button>
                    {missing.id === OWN_PERSONA ? (
                      <ExternalLink aria-hidden="true" />
                    ) : (
                      <button
                        type="button"
                        class="present"
                        title={`${gameName(game)} · ${translate(missing.name)}`}
                        disabled={!slots.giftDialog}
                        onClick={() => setGiftTarget({ game, missing })}
                      >
                        <Gift aria-hidden="true" />
                        {translate("Подарить")}
                      </button>
                    )}
                  </div>
                ))}
              </>
            )}
          </>
        )}
      </div>
      <button type="button" class="gold submitVote" disabled={selection === undefined} onClick={() => voteFor()}>
        <Check aria-hidden="true" />
        {translate(mine !== undefined ? "Изменить голос" : "Голосовать")}
      </button>
    </>
  );

  return (
    <VoteAside
      candidates={shared}
      ballots={ballots}
      roomGames={call.room.tags}
      playerCount={call.room.players.length}
      select={select}
      more={more}
      notify={notify}
      content={content}
    />
  );
}
