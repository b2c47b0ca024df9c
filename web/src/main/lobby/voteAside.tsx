import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { BadgePercent, CalendarDays, ChevronDown, Dices, Gamepad2, Gift, Shuffle, Sparkles } from "lucide-preact";
import { gameName } from "../catalogue/games";
import { GameIcon } from "../catalogue/gameViews";
import { translate } from "../i18n";
import { useLocalProfile } from "../profile/profileRecord";
import { smartCandidates, smartReason, type SmartInputs } from "./smartPick";
import { useLobbySlots } from "./slots";

export interface VoteAsideProps {
  candidates: readonly number[];
  ballots: readonly number[];
  roomGames: readonly number[];
  playerCount: number;
  select: (game: number) => void;
  random?: () => void;
  randomResult?: number;
  more?: () => void;
  notify?: (text: string) => void;
  /** Gifting to other players; live rooms only. */
  gift?: (game: number, close: () => void) => ComponentChildren;
  likes?: readonly number[];
  content: ComponentChildren;
}

const SECTIONS = [
  { title: "Во что играем?", Icon: Gamepad2 },
  { title: "Умный подбор", Icon: Sparkles },
  { title: "Скидки Steam", Icon: BadgePercent },
  { title: "Кооп-новинки", Icon: CalendarDays },
] as const;

/** Helps the players agree on a game: their vote, a smart pick, two store lists. */
export function VoteAside(props: VoteAsideProps) {
  const { candidates, ballots, roomGames, playerCount, select, random, randomResult, more, notify, gift, likes = [], content } = props;
  const slots = useLobbySlots();
  const { saved } = useLocalProfile();
  const [section, setSection] = useState<number | undefined>(0);
  const [giftGame, setGiftGame] = useState<number | undefined>(undefined);
  const inputs: SmartInputs = { candidates, ballots, roomGames, playerCount, favourites: [...likes, ...(saved?.likes ?? [])] };

  const pick = (game: number) => {
    select(game);
    setSection(0);
  };
  const localRandom = () => {
    const game = candidates[Math.floor(Math.random() * candidates.length)];
    pick(game);
    notify?.(`${translate("Случайная игра ·")} ${gameName(game)}`);
  };

  const body = (index: number) => {
    if (index === 0) return content;
    if (index === 2 || index === 3) return slots.steamCollection?.(index === 2 ? "sale" : "coop") ?? null;
    const smart = smartCandidates(inputs).slice(0, 5);
    return (
      <div class="steamList">
        <small>{translate("Учитываем размер команды, голоса, выбранные игры и предпочтения из профилей.")}</small>
        {smart.length === 0 && <p>{translate("Нет подходящих игр")}</p>}
        {smart.map((game) => (
          <button key={game} type="button" onClick={() => pick(game)}>
            <GameIcon appId={game} />
            <span class="gameName">{gameName(game)}</span>
            <b>{translate(smartReason(game, inputs))}</b>
          </button>
        ))}
      </div>
    );
  };

  return (
    <aside class="votes">
      <div class="voteActions">
        <button type="button" disabled={candidates.length === 0} onClick={random ?? localRandom}>
          <Shuffle aria-hidden="true" />
          {translate("Случайная игра")}
        </button>
        {more && (
          <button type="button" disabled={candidates.length === 0} onClick={more}>
            <Dices aria-hidden="true" />
            {translate("Ещё игры")}
          </button>
        )}
      </div>
      {randomResult !== undefined && (
        <button type="button" class="plain selected" onClick={() => pick(randomResult)}>
          <span role="status">{`${translate("Случайная игра ·")} ${gameName(randomResult)}`}</span>
        </button>
      )}
      {SECTIONS.map(({ title, Icon }, index) => (
        <section key={title} class={section === index ? "foldSection opened" : "foldSection"}>
          <button type="button" class="plain sectionTitle" aria-expanded={section === index} onClick={() => setSection(section === index ? undefined : index)}>
            <Icon aria-hidden="true" />
            {translate(title)}
            <ChevronDown aria-hidden="true" class="expand" />
          </button>
          {section === index && body(index)}
        </section>
      ))}
      {gift && (
        <button type="button" class="giftLink" onClick={() => setGiftGame(candidates[0])}>
          <Gift aria-hidden="true" />
          {translate("Подарить игру")}
        </button>
      )}
      {gift && giftGame !== undefined && gift(giftGame, () => setGiftGame(undefined))}
    </aside>
  );
}
