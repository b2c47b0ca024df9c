import { useState } from "preact/hooks";
import { Check } from "lucide-preact";
import { gameName } from "../../main/catalogue/games";
import { translate } from "../../main/i18n";
import { VoteAside } from "../../main/lobby/voteAside";
import { useGamePeek } from "../../main/steam/gamePeek";
import { GiftGamePicker } from "../../main/steam/giftDialogs";
import type { LiveRoom } from "../session/records";
import { ballotsFor, candidateGames, checkedGame, ownVote, roomBallots, voteButtonDisabled, voteButtonLabel, voteHeading } from "./voteRules";

export interface RoomVotesProps {
  room: LiveRoom;
  /** Own uid from the grant. */
  uid: string;
  /** A room action through the session; answers whether it went through. */
  act: (action: "vote" | "random", body: Record<string, unknown>) => Promise<boolean>;
  /** The liked games of the other players' profiles. */
  likes: readonly number[];
}

/** The room's game vote, inside the vote aside. */
export function RoomVotes({ room, uid, act, likes }: RoomVotesProps) {
  const [selection, setSelection] = useState<number | undefined>(undefined);
  const candidates = candidateGames(room);
  const ballots = roomBallots(room);
  const own = ownVote(room, uid);
  const heading = voteHeading(ballots, room.players.length);
  const checked = checkedGame(selection, own);
  const peers = room.players.filter((player) => player.id !== uid);

  const vote = (game: number) => void act("vote", { game });
  const peek = useGamePeek((game) => {
    setSelection(game);
    vote(game);
  });

  const content = (
    <>
      {peek.panel}
      <p aria-live="polite">{`${translate("Проголосовали")} ${ballots.length} ${translate("из")} ${room.players.length}`}</p>
      <h4>{heading.kind === "all" ? `${translate("Все выбрали")} ${gameName(heading.game)}` : translate("Игры на вечер")}</h4>
      <div class="gamesScroll" role="radiogroup" aria-label={translate("Игры на вечер")}>
        {candidates.map((game) => (
          <label key={game} class={own === game ? "gameRow chosen" : "gameRow"} {...peek.row(game)}>
            {peek.icon(game)}
            <span class="gameName">{gameName(game)}</span>
            <span class="ml-auto">{ballotsFor(ballots, game)}</span>
            <input type="radio" name="liveGame" aria-label={gameName(game)} checked={checked === game} onChange={() => setSelection(game)} />
          </label>
        ))}
      </div>
      <small>{translate("Наличие игр в Steam пока не проверяется.")}</small>
      <button
        type="button"
        class="gold submitVote"
        disabled={voteButtonDisabled(selection, own)}
        onClick={() => {
          if (selection !== undefined) vote(selection);
        }}
      >
        <Check aria-hidden="true" />
        {translate(voteButtonLabel(own))}
      </button>
    </>
  );

  return (
    <VoteAside
      candidates={candidates}
      ballots={ballots}
      roomGames={room.tags}
      playerCount={room.players.length}
      select={setSelection}
      random={() => void act("random", {})}
      randomResult={room.randomGame}
      likes={likes}
      gift={peers.length > 0 ? (game, close) => <GiftGamePicker initial={game} peers={peers} close={close} /> : undefined}
      content={content}
    />
  );
}
