import { translate } from "../i18n";
import type { LobbySlots } from "../lobby/slots";
import { screenLinks, showText } from "../links/linkSafety";
import { SafetyNotice } from "../links/safetyNotice";
import { RoomInvites, type InviteSteam } from "../invites/roomInvites";
import { loadSteamFriends, openSteamChat } from "../steam/friends";
import { GiftDialog } from "../steam/giftDialogs";
import { useInterestMatching } from "../steam/interestMatching";
import { SteamCollection } from "../steam/steamCollection";
import { steamStore } from "../steam/steamStore";

/** Steam's friends list and chat for the invitations, in the demo lobby and in live rooms. */
export const steamInvites: InviteSteam = { loadFriends: loadSteamFriends, openChat: openSteamChat };

/** What the other parts of the pages hand the demo lobby: each piece is added here once its part is in. */
export const lobbySlots: LobbySlots = {
  safetyNotice: (compact) => <SafetyNotice compact={compact} />,
  outgoingText: screenLinks,
  displayText: showText,
  interestMatching(rooms, table, frontToStart, openOwnProfile) {
    const interest = useInterestMatching({ rooms, table, example: true, openProfile: openOwnProfile, tabChanged: frontToStart });
    return {
      rooms: interest.list,
      tabs: interest.tabs,
      notice: interest.notice ?? undefined,
      reason: (room) => {
        const label = interest.label(room);
        const games = interest.reason.get(room.key);
        return label === undefined || games === undefined ? undefined : { label, games };
      },
      steamLinked: interest.enabled && interest.linked,
    };
  },
  recentGames: () => steamStore.recent(),
  openStore: (appId) => steamStore.store(appId),
  steamCollection: (kind) => <SteamCollection sale={kind === "sale"} />,
  giftDialog: (appId, recipient, close) => <GiftDialog id={appId} recipients={[translate(recipient.name)]} close={close} />,
  roomInvites: (editProfile) => <RoomInvites editProfile={editProfile} steam={steamInvites} />,
};
