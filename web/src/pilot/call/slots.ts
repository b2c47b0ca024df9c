// Places in the call view that the live rooms feed, room votes and chat, direct calls and room invitations
// fill. The voice module's root fills them and hands them down; an empty place draws nothing.
import type { ComponentType, VNode } from "preact";
import type { ServiceAccess } from "../../main/service/serviceClient";
import type { Person } from "../social/socialRecords";
import type { LiveRoom } from "../session/records";
import type { BrowseFilters, EnterTarget, RoomSession } from "../session/sessionState";

export type RoomAction = (action: string, body?: Record<string, unknown>) => Promise<boolean>;

export interface LiveRoomsFeedProps {
  access: ServiceAccess;
  rooms: readonly LiveRoom[];
  total: number;
  filters: BrowseFilters;
  setFilters: (filters: BrowseFilters) => void;
  /** In a call the feed only browses: a choice asks through the switch dialog. */
  browsing: boolean;
  join: (target: EnterTarget) => void;
  paused: boolean;
  /** Opens the profile editor (the interest notices ask for a Steam link there). */
  editProfile?: () => void;
}

export interface RoomVotesProps {
  room: LiveRoom;
  ownUid: string;
  /** The likes of every other player's profile. */
  likes: readonly number[];
  roomAction: RoomAction;
}

export interface RoomChatProps {
  room: LiveRoom;
  ownUid: string;
  roomAction: RoomAction;
}

export interface InviteActionsProps {
  roomSession: RoomSession;
  room: LiveRoom;
  full: boolean;
  allowed: boolean;
  editProfile?: () => void;
}

export interface DirectCallsInputs {
  access: ServiceAccess | undefined;
  /** Logged in and idle: the only time rings are polled. */
  idle: boolean;
  enterRoom: (target: EnterTarget) => void;
  /** The session's message line. */
  message?: (text: string) => void;
}

export interface DirectCalls {
  dial?: (person: Person) => void;
  ringing: boolean;
  ringDialog: VNode | null;
}

export interface CallViewSlots {
  LiveRoomsFeed?: ComponentType<LiveRoomsFeedProps>;
  RoomVotes?: ComponentType<RoomVotesProps>;
  RoomChat?: ComponentType<RoomChatProps>;
  InviteActions?: ComponentType<InviteActionsProps>;
  /** A hook, called on every drawing of the module. */
  useDirectCalls?: (inputs: DirectCallsInputs) => DirectCalls;
}
