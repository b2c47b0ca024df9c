import { allGames, gameName, gamePicture } from "./games";

export function GameIcon({ appId }: { appId: number }) {
  return <img class="gameIcon" src={gamePicture(appId)} alt="" draggable={false} />;
}

/** The whole catalogue as choices of a select, the app id as value. */
export function GameOptions() {
  return (
    <>
      {allGames.map((appId) => (
        <option key={appId} value={String(appId)}>
          {gameName(appId)}
        </option>
      ))}
    </>
  );
}

export interface GameGridProps {
  selected: readonly number[];
  pick: (appId: number) => void;
  offered?: readonly number[];
  limit?: number;
}

/** One toggle per offered game; the caller decides what a pick adds, removes or replaces. */
export function GameGrid({ selected, pick, offered = allGames, limit }: GameGridProps) {
  const full = limit !== undefined && selected.length >= limit;
  return (
    <div class="choices">
      {offered.map((appId) => {
        const chosen = selected.includes(appId);
        return (
          <button key={appId} type="button" aria-pressed={chosen} disabled={full && !chosen} onClick={() => pick(appId)}>
            <GameIcon appId={appId} />
            <span class="gameName">{gameName(appId)}</span>
          </button>
        );
      })}
    </div>
  );
}
