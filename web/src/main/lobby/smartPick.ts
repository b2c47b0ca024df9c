import { partySizes } from "../catalogue/games";

export interface SmartInputs {
  candidates: readonly number[];
  ballots: readonly number[];
  roomGames: readonly number[];
  playerCount: number;
  /** The other players' likes, then the user's saved ones; a game may occur more than once. */
  favourites: readonly number[];
}

export type SmartReason = "Есть голоса" | "Игра комнаты" | "В избранном" | "По размеру";

const count = (list: readonly number[], game: number) => list.filter((item) => item === game).length;

export function gameScore(game: number, inputs: SmartInputs): number {
  return 5 * count(inputs.ballots, game) + (inputs.roomGames.includes(game) ? 3 : 0) + count(inputs.favourites, game);
}

/** Candidates that suit the party's size, highest score first; equal scores keep the candidates' order. */
export function smartCandidates(inputs: SmartInputs): number[] {
  const fitting = inputs.candidates.filter((game) => {
    const largest = partySizes.get(game);
    return largest === undefined || largest >= inputs.playerCount;
  });
  return fitting
    .map((game, order) => ({ game, order, score: gameScore(game, inputs) }))
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .map((entry) => entry.game);
}

export function smartReason(game: number, inputs: SmartInputs): SmartReason {
  if (inputs.ballots.includes(game)) return "Есть голоса";
  if (inputs.roomGames.includes(game)) return "Игра комнаты";
  if (inputs.favourites.includes(game)) return "В избранном";
  return "По размеру";
}
