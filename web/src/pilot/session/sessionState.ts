// What one voice session holds, and what its pieces ask of each other. The pieces (the way in, room actions,
// polling, the media client's events) are functions over this state; `VoiceSession` owns it and ties them together.
import type { Tab } from "../../main/shell/navigationBar";
import type { ProfileRecord } from "../../main/profile/profileRecord";
import type { WelcomeRecord } from "../../main/welcome/welcomeRecord";
import type { Exchange, Grant, LiveLogin, ServiceAccess } from "../../main/service/serviceClient";
import type { MediaRoom } from "./mediaRoom";
import type { GroupChannels, LiveRoom, Reply, TicketPerson } from "./records";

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

/** What the page shell hands in; it changes over the session's life. */
export interface SessionInputs {
  tab: Tab;
  navigate(tab: Tab): void;
  close(): void;
  setAlias(name: string): void;
  stopMicrophone(): void;
  micTrack: MediaStreamTrack | undefined;
  outputDevice: string;
  savedProfile: ProfileRecord | null;
  tableView: boolean;
}

export abstract class SessionState<S extends SessionSink = SessionSink> {
  phase: Phase = "idle";
  access: ServiceAccess | undefined;
  roomSession: RoomSession | undefined;
  room: LiveRoom | undefined;
  rooms: LiveRoom[] = [];
  total = 0;
  calls: GroupChannels = {};
  filters: BrowseFilters = { ...DEFAULT_FILTERS };
  unavailable = false;
  /** The entry form's code field. */
  code = "";
  pairCode: string | undefined;
  own: TicketPerson | undefined;
  peer: TicketPerson | undefined;
  guest = false;
  profiles: ReadonlyMap<string, ProfileRecord> = new Map();
  tracks: ReadonlyMap<string, MediaStreamTrack> = new Map();
  peerPresent = false;
  published = false;
  message = "";
  outputError = "";
  soundSettingsOpen = false;
  detailsOpen = false;
  recruitOpen = false;
  switchTarget: string | undefined;
  queuedKey: string | undefined;
  /** In live mode whether the home tab shows live rooms (true) or the demo cards during a call. */
  foldLive: boolean;

  // The pieces' own bookkeeping: the views read none of it.
  loginName = "";
  media: MediaRoom | undefined;
  sink: S | undefined;
  enteredByDirect = false;
  sentSeq = 0;
  appliedSeq = 0;
  lastLeave: Promise<unknown> = Promise.resolve();
  // Counts enterRoom starts and tear-downs, so a switch whose leave settles after either queues nothing.
  entryEpoch = 0;
  pollGeneration = 0;
  polling = false;
  pollTimer: ReturnType<typeof setTimeout> | undefined;
  publishing: Promise<void> = Promise.resolve();
  publishedTrack: MediaStreamTrack | undefined;
  metadataSent: string | undefined;
  outputAttempt = 0;
  closed = false;

  constructor(
    readonly mode: VoiceMode,
    readonly edges: SessionEdges<S>,
    public inputs: SessionInputs,
  ) {
    this.foldLive = mode === "live";
  }

  get live(): boolean {
    return this.mode === "live";
  }

  get connected(): boolean {
    return this.phase === "ready" || this.phase === "recovering";
  }

  /** Tells the views that something changed. */
  abstract changed(): void;
  abstract get manages(): boolean;
  abstract roomAction(action: string, body?: Record<string, unknown>): Promise<boolean>;
  abstract leaveRoom(session: RoomSession): Promise<void>;
  abstract endSession(): void;
  /** Forgets `serviceAccess`: the user is back at the entry form. */
  abstract dropAccess(): void;
  abstract restartPolling(): void;
  abstract refreshPeers(media: MediaRoom): void;
  abstract sendMetadata(): void;
  abstract selectOutput(): void;
  abstract trackChanged(before: MediaStreamTrack | undefined, next: MediaStreamTrack | undefined): void;
}
