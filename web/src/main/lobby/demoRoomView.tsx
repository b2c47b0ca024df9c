import { useState } from "preact/hooks";
import { NO_DATA, OWN_PERSONA, type Persona } from "../catalogue/personas";
import { translate } from "../i18n";
import { useOverlayFeed } from "../overlay/overlayFeed";
import { useLocalProfile } from "../profile/profileRecord";
import { LeaveButton, ReactionPicker, RecruitButton } from "./callControls";
import { DemoChat } from "./demoChat";
import { DemoVotes } from "./demoVotes";
import type { DemoCall } from "./rooms";
import { SeatTile } from "./seatTile";
import { useLobbySlots } from "./slots";

export interface DemoRoomViewProps {
  call: DemoCall;
  /** The user's vote for the current call, as the shell applies it; true when it was taken. */
  vote: (player: string, game: number) => boolean;
  leave: () => void;
  recruit?: () => void;
  profile: (player: Persona) => void;
  notify: (text: string) => void;
  hidden: boolean;
}

/** The copy the vote aside sees while Max's library is hidden: his games unknown, no votes. */
export function hiddenLibraryCall(call: DemoCall): DemoCall {
  return {
    ...call,
    room: { ...call.room, players: call.room.players.map((player) => (player.id === "max" ? { ...player, library: NO_DATA } : player)) },
    votes: {},
  };
}

/** The lobby tab during a demo call: seats, controls, chat and the game vote. */
export function DemoRoomView({ call, vote, leave, recruit, profile, notify, hidden }: DemoRoomViewProps) {
  const slots = useLobbySlots();
  const { bio } = useLocalProfile();
  const [reaction, setReaction] = useState<string | undefined>(undefined);
  const microphone = slots.microphone;
  const micOn = microphone?.on ?? false;
  const speaking = micOn && (microphone?.speaking ?? false);
  const { room } = call;
  const maxHidden = hidden && room.players.some((player) => player.id === "max");

  const roster = room.players.map((player) =>
    player.id === OWN_PERSONA
      ? { id: "self", name: bio.name, avatar: player.id }
      : { id: player.id, name: translate(player.name), avatar: player.id },
  );
  useOverlayFeed(roster);

  return (
    <main class="lobby">
      <div class="conversation" ref={microphone?.waveRef}>
        <div class={`faces count${room.players.length}`}>
          {room.players.map((player) => {
            const mine = player.id === OWN_PERSONA;
            return (
              <SeatTile
                key={player.id}
                player={player}
                creator={room.creator === player.id}
                profile={profile}
                live={mine && speaking}
                muted={mine && !micOn}
              />
            );
          })}
        </div>
        <div class="controls">
          {micOn && (
            <span class="localMeter">
              <i aria-hidden="true" />
              {translate(speaking ? "Слышу голос" : "Микрофон включён")} {translate("· только у вас")}
            </span>
          )}
          {recruit && <RecruitButton active={room.open} open={recruit} />}
          <ReactionPicker send={(emoji) => setReaction(`${emoji}/${Date.now()}`)} />
          <LeaveButton leave={leave} />
        </div>
        <DemoChat room={room} reaction={reaction} />
      </div>
      <DemoVotes
        key={maxHidden ? "hidden" : "shown"}
        call={maxHidden ? hiddenLibraryCall(call) : call}
        vote={(game) => vote("lera", game)}
        notify={notify}
      />
    </main>
  );
}
