// Carries a voice room's members, with who is speaking, to the native overlay roster while the room is shown.
import { useEffect } from "preact/hooks";
import { desktopBridge, hostBridge } from "../../shared/bridge";
import { speakerWaves } from "../audio/speakerWaves";
import { PREFERENCE_DEFAULTS, switchedOn, usePreference } from "../preferences";
import { pickOverlayPlayers, type OverlayPlayer, type Wave } from "./overlayPlayers";
import { reopenOverlayRoster, sendOverlayRoster, sendOverlayRosterNow } from "./overlayRoster";

export interface OverlayMember {
  /** "self" for the user, else the person's id. */
  id: string;
  name: string;
  /** A persona id whose picture is shown. */
  avatar?: string;
}

export type SpeakerWaves = ReadonlyMap<string, Wave>;

export const OVERLAY_TICK_MS = 85;

function playerOf(member: OverlayMember, waves: SpeakerWaves): OverlayPlayer {
  const wave = waves.get(member.id);
  return {
    id: member.id,
    name: member.name,
    ...(member.avatar === undefined ? {} : { avatar: member.avatar }),
    ...(wave === undefined ? {} : { wave }),
  };
}

/**
 * One run of the feed: a tick at once and every 85 ms, each handing over the choice when its JSON text changed.
 * Returns the run's end.
 */
export function startOverlayRun(
  members: readonly OverlayMember[],
  waves: SpeakerWaves,
  send: (list: OverlayPlayer[]) => unknown,
  now: () => number = () => performance.now(),
): () => void {
  const lastSpoke = new Map<string, number>();
  let lastSent = "";
  const tick = () => {
    const choice = pickOverlayPlayers(
      members.map((member) => playerOf(member, waves)),
      lastSpoke,
      now(),
    );
    const text = JSON.stringify(choice);
    if (text === lastSent) return;
    lastSent = text;
    void send(choice);
  };
  tick();
  const timer = setInterval(tick, OVERLAY_TICK_MS);
  return () => clearInterval(timer);
}

/** Whether the page can reach the native roster at all; in a plain browser the feed never starts. */
function bridged(): boolean {
  return hostBridge() !== undefined || desktopBridge() !== undefined;
}

/**
 * Called by a view that holds a voice room, on every drawing, with the current members (none while not in a
 * room). Equal content in a fresh array changes nothing; new content starts a new run with no empty list between.
 */
export function useOverlayFeed(members: readonly OverlayMember[], waves: SpeakerWaves = speakerWaves): void {
  const [setting] = usePreference("overlay", PREFERENCE_DEFAULTS.overlay);
  const active = switchedOn(setting) && members.length > 0 && bridged();
  const content = JSON.stringify(members);

  useEffect(() => {
    if (!active) return;
    return startOverlayRun(JSON.parse(content) as OverlayMember[], waves, sendOverlayRoster);
  }, [active, content, waves]);

  useEffect(() => {
    if (!active) return;
    const hide = () => sendOverlayRosterNow([]);
    window.addEventListener("pagehide", hide);
    window.addEventListener("pageshow", reopenOverlayRoster);
    return () => {
      window.removeEventListener("pagehide", hide);
      window.removeEventListener("pageshow", reopenOverlayRoster);
      void sendOverlayRoster([]);
    };
  }, [active]);
}
