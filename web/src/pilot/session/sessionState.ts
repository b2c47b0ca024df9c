// What one voice session holds: the snapshot the views read, its parts, the defaults a room starts from and
// leaving goes back to, and the edges the session talks to the world through.
import type { Tab } from "../../main/shell/navigationBar";
import type { ProfileRecord } from "../../main/profile/profileRecord";
import type { WelcomeRecord } from "../../main/welcome/welcomeRecord";
import type { Exchange, Grant, LiveLogin, ServiceAccess } from "../../main/service/serviceClient";
import type { MediaRoom } from "./mediaRoom";
import type { GroupChannels, LiveRoom, Reply, TicketPerson } from "./records";
import type { Store } from "./store";

export type VoiceMode = "live" | "pair";
export type Phase = "idle" | "joining" | "ready" | "recovering";

export interface RoomSession {
  access: ServiceAccess;
  grant: Grant;
}

/** The room form's fields, as `create` sends them. */
export interface RoomForm {
  title: string;
  description: string;
  purposes: readonly string[];
  tags: readonly number[];
  capacity: number;
}

export type EnterTarget = { key: string } | { roomCode: string } | { directId: string } | { group: number } | RoomForm;

export interface BrowseFilters {
  game: number;
  capacity: number;
  purpose: string;
  page: number;
}

export const DEFAULT_FILTERS: Readonly<BrowseFilters> = { game: 0, capacity: 0, purpose: "", page: 0 };

/** The sink remote voices play through. */
export interface SessionSink {
  context: { resume(): Promise<void> };
  select(device: string): Promise<void>;
  close(): void;
}

export interface SessionEdges<S extends SessionSink = SessionSink> {
  voiceEndpoint(): Promise<string>;
  liveLogin(code: string, name: string, firstPage: boolean): Promise<LiveLogin>;
  roomsRequest(access: ServiceAccess, action: string, fields?: Record<string, unknown>, grant?: Grant): Promise<Reply>;
  postTicket(endpoint: string, body: Record<string, unknown>, timeoutMs: number): Promise<Exchange>;
  createMediaRoom(): MediaRoom;
  createOutputSink(): S;
  welcome(): WelcomeRecord | null;
}

/** What the page shell asks of the session's pieces. */
export interface Shell {
  navigate(tab: Tab): void;
  close(): void;
  setAlias(name: string): void;
  stopMicrophone(): void;
}

/** The shell's values the session reacts to; they flow into the snapshot. */
export interface ShellState {
  tab: Tab;
  micTrack: MediaStreamTrack | undefined;
  outputDevice: string;
  savedProfile: ProfileRecord | null;
  tableView: boolean;
}

/** What the page shell hands in; it changes over the session's life. */
export type SessionInputs = Shell & ShellState;

/** Everything about being in a room; leaving sets all of it back to `ROOM_DEFAULTS`. */
export interface RoomState {
  phase: Phase;
  roomSession: RoomSession | undefined;
  room: LiveRoom | undefined;
  enteredByDirect: boolean;
  own: TicketPerson | undefined;
  peer: TicketPerson | undefined;
  guest: boolean;
  profiles: ReadonlyMap<string, ProfileRecord>;
  tracks: ReadonlyMap<string, MediaStreamTrack>;
  peerPresent: boolean;
  published: boolean;
  outputError: string;
  unavailable: boolean;
  soundSettingsOpen: boolean;
  detailsOpen: boolean;
  recruitOpen: boolean;
  switchTarget: string | undefined;
}

export const ROOM_DEFAULTS: Readonly<RoomState> = Object.freeze({
  phase: "idle",
  roomSession: undefined,
  room: undefined,
  enteredByDirect: false,
  own: undefined,
  peer: undefined,
  guest: false,
  profiles: new Map(),
  tracks: new Map(),
  peerPresent: false,
  published: false,
  outputError: "",
  unavailable: false,
  soundSettingsOpen: false,
  detailsOpen: false,
  recruitOpen: false,
  switchTarget: undefined,
});

/** What outlasts a room: the login, the feed and the entry form. */
export interface BrowseState {
  access: ServiceAccess | undefined;
  rooms: LiveRoom[];
  total: number;
  calls: GroupChannels;
  filters: BrowseFilters;
  /** The entry form's code field. */
  code: string;
  message: string;
  /** In live mode whether the home tab shows live rooms (true) or the demo cards during a call. */
  foldLive: boolean;
}

export type SessionSnapshot = RoomState & BrowseState & ShellState;

export type SessionStore = Store<SessionSnapshot>;

export function initialSnapshot(mode: VoiceMode, inputs: ShellState): SessionSnapshot {
  return {
    ...ROOM_DEFAULTS,
    access: undefined,
    rooms: [],
    total: 0,
    calls: {},
    filters: { ...DEFAULT_FILTERS },
    code: "",
    message: "",
    foldLive: mode === "live",
    ...shellState(inputs),
  };
}

export function shellState(inputs: ShellState): ShellState {
  const { tab, micTrack, outputDevice, savedProfile, tableView } = inputs;
  return { tab, micTrack, outputDevice, savedProfile, tableView };
}

export function isConnected(phase: Phase): boolean {
  return phase === "ready" || phase === "recovering";
}

/**
 * Leaves the room, whoever ends it: one change back to the room's defaults (each piece gives back what it
 * holds when it sees the change), the microphone off and the feed shown.
 */
export function depart(store: SessionStore, shell: Shell, extra: Partial<SessionSnapshot> = {}): void {
  store.set({ ...ROOM_DEFAULTS, ...extra });
  shell.stopMicrophone();
  shell.navigate("home");
}
