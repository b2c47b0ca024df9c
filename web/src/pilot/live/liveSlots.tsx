// The live rooms' pieces in the places the call view leaves for them.
import { useRef } from "preact/hooks";
import { RoomInvites } from "../../main/invites/roomInvites";
import { steamInvites } from "../../main/shell/lobbySlots";
import { useInterestMatching } from "../../main/steam/interestMatching";
import { PREFERENCE_DEFAULTS, roomViewOf, usePreference } from "../../main/preferences";
import { roomsRequest } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import { translate } from "../../main/i18n";
import type { CallViewSlots, DirectCallsInputs, InviteActionsProps, LiveRoomsFeedProps, RoomChatProps, RoomVotesProps } from "../call/slots";
import { LiveRingDialog } from "../calls/liveRingDialog";
import { useDirectCalls } from "../calls/useDirectCalls";
import { RoomChat } from "../chat/roomChat";
import { LiveRoomsFeed } from "../feed/liveRoomsFeed";
import type { RoomSession } from "../session/sessionState";
import { RoomVotes } from "../votes/roomVotes";
import "./live.css";

const UNAVAILABLE = "Собеседник недоступен.";

function FeedSlot({ rooms, total, filters, setFilters, browsing, join, paused, editProfile }: LiveRoomsFeedProps) {
  const [view] = usePreference("view", PREFERENCE_DEFAULTS.view);
  return (
    <LiveRoomsFeed
      rooms={rooms}
      total={total}
      filters={filters}
      setFilters={setFilters}
      table={roomViewOf(view) === "table"}
      join={join}
      paused={paused}
      browsing={browsing}
      editProfile={editProfile ?? (() => {})}
      useInterest={useInterestMatching}
    />
  );
}

function VotesSlot({ room, ownUid, likes, roomAction }: RoomVotesProps) {
  return <RoomVotes room={room} uid={ownUid} likes={likes} act={(action, body) => roomAction(action, body)} />;
}

function ChatSlot({ room, roomAction }: RoomChatProps) {
  return <RoomChat messages={room.messages} say={(text) => roomAction("say", { text })} />;
}

/** `inviteRoom` for the room session that is current when the code comes back; any other answer is `gone`. */
export function issueRoomCode(current: () => RoomSession | undefined): () => Promise<string> {
  return async () => {
    const session = current();
    if (!session) throw new ServiceError("gone");
    const reply = await roomsRequest(session.access, "inviteRoom", {}, session.grant);
    if (current() !== session || typeof reply.roomCode !== "string") throw new ServiceError("gone");
    return reply.roomCode;
  };
}

function InvitesSlot({ roomSession, full, allowed, editProfile }: InviteActionsProps) {
  const latest = useRef(roomSession);
  latest.current = roomSession;
  const issue = useRef(issueRoomCode(() => latest.current)).current;
  return <RoomInvites issue={issue} full={full} allowed={allowed} editProfile={editProfile ?? (() => {})} steam={steamInvites} />;
}

function useLiveDirectCalls({ access, idle, enterRoom, message }: DirectCallsInputs) {
  const calls = useDirectCalls({
    request: access && ((action, body) => roomsRequest(access, action, body)),
    enabled: idle,
    accept: (directId) => enterRoom({ directId }),
    message: (text) => message?.(text),
    failureText: (error) => (error instanceof ServiceError ? error.message : translate(UNAVAILABLE)),
  });
  const { ring } = calls.state;
  return {
    dial: (person: { id: string }) => calls.dial(person.id),
    ringing: calls.busy,
    ringDialog: ring ? <LiveRingDialog ring={ring} cancel={calls.hangup} answer={calls.answer} /> : null,
  };
}

export const liveSlots: Required<CallViewSlots> = {
  LiveRoomsFeed: FeedSlot,
  RoomVotes: VotesSlot,
  RoomChat: ChatSlot,
  InviteActions: InvitesSlot,
  useDirectCalls: useLiveDirectCalls,
};
