import type { LobbySlots } from "../lobby/slots";
import { screenLinks, showText } from "../links/linkSafety";
import { SafetyNotice } from "../links/safetyNotice";
import { RoomInvites } from "../invites/roomInvites";

/** What the other parts of the pages hand the demo lobby: each piece is added here once its part is in. */
export const lobbySlots: LobbySlots = {
  safetyNotice: (compact) => <SafetyNotice compact={compact} />,
  outgoingText: screenLinks,
  displayText: showText,
  roomInvites: (editProfile) => <RoomInvites editProfile={editProfile} />,
};
