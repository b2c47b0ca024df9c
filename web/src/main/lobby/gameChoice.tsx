import { GameGrid } from "../catalogue/gameViews";
import { translate } from "../i18n";

/** Content of the dialog "Выбор игры": one game or all, applied at once. */
export function GameChoice({ game, choose }: { game: number; choose: (game: number) => void }) {
  return (
    <div class="stack">
      <button type="button" aria-pressed={game === 0} onClick={() => choose(0)}>
        {translate("Все игры")}
      </button>
      <GameGrid selected={game ? [game] : []} pick={choose} />
    </div>
  );
}
