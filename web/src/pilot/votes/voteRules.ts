// What the room's vote shows, computed from the newest room record alone.
import { allGames } from "../../main/catalogue/games";
import type { LiveRoom } from "../session/records";

/** The room's games, then every ballot, then the catalogue; each game once, at its first place. */
export function candidateGames(room: Pick<LiveRoom, "tags" | "votes">, catalogue: readonly number[] = allGames): number[] {
  return [...new Set([...room.tags, ...Object.values(room.votes), ...catalogue])];
}

export function roomBallots(room: Pick<LiveRoom, "votes">): number[] {
  return Object.values(room.votes);
}

export function ballotsFor(ballots: readonly number[], game: number): number {
  return ballots.filter((ballot) => ballot === game).length;
}

export type VoteHeading = { kind: "all"; game: number } | { kind: "tonight" };

/** "Все выбрали" once every player voted, more than one ballot is in and all name one game. */
export function voteHeading(ballots: readonly number[], playerCount: number): VoteHeading {
  const [first] = ballots;
  const unanimous = ballots.length > 1 && ballots.length === playerCount && ballots.every((ballot) => ballot === first);
  return unanimous ? { kind: "all", game: first } : { kind: "tonight" };
}

export function ownVote(room: Pick<LiveRoom, "votes">, uid: string): number | undefined {
  return Object.hasOwn(room.votes, uid) ? room.votes[uid] : undefined;
}

/** The radio button shows the local selection, else the user's own vote. */
export function checkedGame(selection: number | undefined, own: number | undefined): number | undefined {
  return selection ?? own;
}

export function voteButtonDisabled(selection: number | undefined, own: number | undefined): boolean {
  return selection === undefined || selection === own;
}

export function voteButtonLabel(own: number | undefined): string {
  return own === undefined ? "Голосовать" : "Изменить голос";
}
