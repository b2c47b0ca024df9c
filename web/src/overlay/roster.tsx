// The overlay page's drawing: a column of faces with names, rings around whoever speaks.
import { render } from "preact";
import { avatarUrl, initialAvatar } from "../shared/avatar";

export interface DrawnPlayer {
  id: string;
  name: string;
  picture?: string;
  wave?: readonly [number, number, number, number];
}

const LIMIT = 10;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function waveOf(value: unknown): DrawnPlayer["wave"] {
  if (!Array.isArray(value) || value.length !== 4) return undefined;
  if (!value.every((n) => typeof n === "number" && Number.isFinite(n))) return undefined;
  const [volume, pulse, body, air] = (value as number[]).map((n) => Math.min(1, Math.max(0, n)));
  return [volume, pulse, body, air];
}

/** What a pushed message draws: undefined for a message that is not a list (the last roster then stays). */
export function rosterPlayers(message: unknown): DrawnPlayer[] | undefined {
  if (!Array.isArray(message)) return undefined;
  const players: DrawnPlayer[] = [];
  const seen = new Set<string>();
  for (const entry of message) {
    if (players.length === LIMIT) break;
    if (!isRecord(entry) || typeof entry.id !== "string" || typeof entry.name !== "string" || seen.has(entry.id)) continue;
    seen.add(entry.id);
    const picture = typeof entry.avatar === "string" ? avatarUrl(entry.avatar) : undefined;
    const wave = waveOf(entry.wave);
    players.push({ id: entry.id, name: entry.name, ...(picture ? { picture } : {}), ...(wave ? { wave } : {}) });
  }
  return players;
}

function Member({ player }: { player: DrawnPlayer }) {
  const { name, picture, wave } = player;
  return (
    <div class={wave ? "member active" : "member"}>
      <div class="face">
        {picture ? <img src={picture} alt="" /> : initialAvatar(name)}
        {wave && (
          <span
            class="ripples"
            style={{ "--volume": wave[0], "--pulse": wave[1], "--body": wave[2], "--air": wave[3] }}
          />
        )}
      </div>
      <span class="nickname" dir="auto">
        {name}
      </span>
    </div>
  );
}

// Keyed by id, so a member's elements stay between pushes and its rings ease from one wave to the next.
function Roster({ players }: { players: DrawnPlayer[] }) {
  return (
    <div class="roster">
      {players.map((player) => (
        <Member key={player.id} player={player} />
      ))}
    </div>
  );
}

/** The receiver of every pushed roster. */
export function createRosterDrawing(root: Element): (message: unknown) => void {
  return (message) => {
    const players = rosterPlayers(message);
    if (players) render(<Roster players={players} />, root);
  };
}
