// The voice module's controller: from the entry form to a media room and back. It talks to the service and
// to the media room only through its edges, so every rule here runs against scripted doubles in tests.
import { translate } from "../../main/i18n";
import type { Tab } from "../../main/shell/navigationBar";
import type { ProfileRecord } from "../../main/profile/profileRecord";
import { parseProfile, profileText } from "../../main/profile/profileRecord";
import type { WelcomeRecord } from "../../main/welcome/welcomeRecord";
import type { Exchange, Grant, LiveLogin, ServiceAccess } from "../../main/service/serviceClient";
import { ServiceError } from "../../main/service/serviceErrors";
import type { MediaEvent, MediaRoom } from "./mediaRoom";
import {
  readChannels,
  readGrant,
  readRoom,
  readRooms,
  readTicket,
  readTicketPair,
  type GroupChannels,
  type LiveRoom,
  type Reply,
  type TicketPerson,
} from "./records";
import { FEEDBACK_TIMEOUT_MS, TICKET_TIMEOUT_MS, ticketRefusal } from "./ticket";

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

export const POLL_CONNECTED_MS = 1_050;
export const POLL_IDLE_MS = 1_600;
export const LEAVE_SETTLE_MS = 7_500;

export const TEXTS = {
  loginFailed: "Откройте приложение MORVAST и проверьте сеть.",
  pairInvite: "Код неверен или срок приглашения истёк.",
  connectFailed: "Не удалось подключиться. Проверьте сеть и попробуйте снова.",
  requestFailed: "Не удалось отправить запрос.",
  profileFailed: "Не удалось показать профиль собеседникам.",
  outputFailed: "Выход недоступен. Выберите другое устройство в настройках.",
  publishFailed: "Не удалось передать звук. Попробуйте включить микрофон снова.",
  callEnded: "Звонок завершён",
  connectionClosed: "Соединение закрыто. Проверьте сеть и используйте разные коды на двух устройствах.",
  unavailable: "Лента и чат недоступны. Повторяем подключение…",
  recovering: "Восстанавливаем связь…",
  confirming: "Подтверждаем вход…",
  defaultName: "Участник",
} as const;

const ENDING_REASONS: ReadonlySet<string | undefined> = new Set(["gone", "invite", "blocked"]);
const ACCESS_REASONS: ReadonlySet<string | undefined> = new Set(["invite", "blocked"]);

function isJoinTarget(target: EnterTarget | undefined): boolean {
  return target !== undefined && ("key" in target || "roomCode" in target || "directId" in target);
}

function reasonOf(error: unknown): string | undefined {
  return error instanceof ServiceError ? error.reason : undefined;
}

/** Resolves after `ms`, or when `promise` settles, whichever comes first; never rejects. */
function settledWithin(promise: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    promise.then(
      () => {
        clearTimeout(timer);
        done();
      },
      () => {
        clearTimeout(timer);
        done();
      },
    );
  });
}

export class VoiceSession<S extends SessionSink = SessionSink> {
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

  private loginName = "";
  private media: MediaRoom | undefined;
  private sink: S | undefined;
  private enteredByDirect = false;
  private sentSeq = 0;
  private appliedSeq = 0;
  private lastLeave: Promise<unknown> = Promise.resolve();
  // Counts enterRoom starts and tear-downs, so a switch whose leave settles after either queues nothing.
  private entryEpoch = 0;
  private pollGeneration = 0;
  private polling = false;
  private pollTimer: ReturnType<typeof setTimeout> | undefined;
  private publishing: Promise<void> = Promise.resolve();
  private publishedTrack: MediaStreamTrack | undefined;
  private metadataSent: string | undefined;
  private outputAttempt = 0;
  private closed = false;
  private readonly listeners = new Set<() => void>();

  constructor(
    readonly mode: VoiceMode,
    private readonly edges: SessionEdges<S>,
    private inputs: SessionInputs,
  ) {
    this.foldLive = mode === "live";
  }

  get live(): boolean {
    return this.mode === "live";
  }

  get connected(): boolean {
    return this.phase === "ready" || this.phase === "recovering";
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    if (this.phase === "idle" && this.queuedKey !== undefined && !this.closed) {
      const key = this.queuedKey;
      this.queuedKey = undefined;
      void this.enterRoom({ key });
      return;
    }
    for (const listener of [...this.listeners]) listener();
  }

  /** Takes the shell's newest inputs and reacts to what changed. */
  update(next: SessionInputs): void {
    const before = this.inputs;
    this.inputs = next;
    if (before.micTrack !== next.micTrack) this.trackChanged(before.micTrack, next.micTrack);
    if (before.outputDevice !== next.outputDevice) this.selectOutput();
    if (before.savedProfile !== next.savedProfile) this.sendMetadata();
    if (before.tab !== next.tab || before.tableView !== next.tableView) this.restartPolling();
  }

  navigate(tab: Tab): void {
    this.inputs.navigate(tab);
  }

  setCode(code: string): void {
    this.code = code;
    this.changed();
  }

  setMessage(message: string): void {
    this.message = message;
    this.changed();
  }

  setFilters(filters: BrowseFilters): void {
    this.filters = filters;
    this.restartPolling();
    this.changed();
  }

  setFold(live: boolean): void {
    this.foldLive = live;
    this.restartPolling();
    this.changed();
  }

  setDialogs(dialogs: Partial<Pick<VoiceSession, "soundSettingsOpen" | "detailsOpen" | "recruitOpen" | "switchTarget">>): void {
    Object.assign(this, dialogs);
    this.changed();
  }

  // ---- the way in ----

  /** Submitting the entry form: the live login with the typed name, or the pair call. */
  submitEntry(name = ""): Promise<void> {
    this.loginName = name;
    return this.enterRoom();
  }

  async enterRoom(target?: EnterTarget): Promise<void> {
    if (this.phase !== "idle" || this.closed) return;
    this.entryEpoch += 1;
    this.queuedKey = undefined;
    this.message = "";
    this.phase = "joining";
    const code = this.code.trim().toUpperCase();
    this.restartPolling();
    this.changed();
    if (this.live && !this.access) {
      await this.login(code);
      return;
    }
    const media = this.edges.createMediaRoom();
    this.media = media;
    const current = () => this.media === media;
    let openQueue: () => void = () => undefined;
    this.publishing = new Promise<void>((resolve) => {
      openQueue = resolve;
    });
    if (this.inputs.micTrack) this.trackChanged(undefined, this.inputs.micTrack);
    try {
      const sink = this.edges.createOutputSink();
      this.sink = sink;
      void sink.context.resume().catch(() => undefined);
      const endpoint = this.access ? this.access.endpoint : await this.edges.voiceEndpoint();
      if (!current()) return;
      const token = this.live ? await this.admit(target, current) : await this.takeTicket(endpoint, code, current);
      if (token === undefined) return;
      media.listen((event) => this.mediaEvent(media, event));
      await media.connect(endpoint.replace(/^http:/, "ws:"), token);
      if (!current()) {
        media.unlisten();
        void media.disconnect().catch(() => undefined);
        return;
      }
      openQueue();
      if (this.live && !(await this.roomAction("ready", {}))) {
        if (!current()) return;
        throw new Error("ready refused");
      }
      if (!current()) return;
      this.guest = media.localIdentity() === "guest";
      this.refreshPeers(media);
      this.inputs.navigate("lobby");
      this.phase = "ready";
      this.code = "";
      this.sendMetadata();
      this.selectOutput();
      this.restartPolling();
      this.changed();
    } catch (error) {
      if (!current()) return;
      this.endSession();
      this.message = this.failureText(error);
      this.changed();
    } finally {
      openQueue();
    }
  }

  private failureText(error: unknown): string {
    if (!(error instanceof ServiceError)) return translate(TEXTS.connectFailed);
    if (!this.live && error.reason === "invite") return translate(TEXTS.pairInvite);
    return error.message;
  }

  private async login(code: string): Promise<void> {
    try {
      const name = this.loginName.trim();
      const result = await this.edges.liveLogin(code, name, this.inputs.tableView);
      if (this.closed) return;
      this.access = { endpoint: result.access.endpoint, code: result.access.code, name: result.access.name };
      this.inputs.setAlias(result.access.name);
      this.rooms = readRooms(result.rooms);
      this.total = result.total ?? this.rooms.length;
      this.code = "";
    } catch (error) {
      if (this.closed) return;
      this.message = error instanceof ServiceError ? error.message : translate(TEXTS.loginFailed);
    }
    this.phase = "idle";
    this.restartPolling();
    this.changed();
  }

  // Joins or creates the live room; the token to connect with, or undefined once the attempt is over.
  private async admit(target: EnterTarget | undefined, current: () => boolean): Promise<string | undefined> {
    const access = this.access;
    if (!access) throw new Error("not logged in");
    await settledWithin(this.lastLeave, LEAVE_SETTLE_MS);
    if (!current()) return undefined;
    const joining = isJoinTarget(target);
    const reply = await this.edges.roomsRequest(access, joining ? "join" : "create", { ...(target ?? {}) });
    const grant = readGrant(reply);
    if (!grant) {
      // A grant the pages cannot use is still given back when it names the room and the seat.
      const partial = reply as Partial<Grant>;
      if (typeof partial.key === "string" && typeof partial.uid === "string") {
        this.leaveRoom({ access, grant: { key: partial.key, uid: partial.uid, token: "" } });
      }
      if (!current()) return undefined;
      throw new Error("unusable grant");
    }
    if (!current()) {
      this.leaveRoom({ access, grant });
      return undefined;
    }
    this.roomSession = { access, grant };
    this.enteredByDirect = target !== undefined && "directId" in target;
    return grant.token;
  }

  private async takeTicket(endpoint: string, code: string, current: () => boolean): Promise<string | undefined> {
    const welcome = this.edges.welcome();
    const body = {
      code,
      name: this.inputs.savedProfile?.name ?? translate(TEXTS.defaultName),
      ...(welcome ? { age: welcome.age, gender: welcome.gender } : {}),
    };
    const { ok, body: reply } = await this.edges.postTicket(endpoint, body, TICKET_TIMEOUT_MS);
    if (!current()) return undefined;
    if (!ok) throw ticketRefusal(reply);
    const ticket = readTicket(reply);
    if (!ticket) throw new Error("unusable ticket");
    this.pairCode = code;
    this.own = ticket.own;
    this.peer = ticket.peer;
    return ticket.token;
  }

  // ---- room actions ----

  async roomAction(action: string, body: Record<string, unknown> = {}): Promise<boolean> {
    const session = this.roomSession;
    if (!session) return false;
    this.sentSeq += 1;
    const seq = this.sentSeq;
    try {
      const reply = await this.edges.roomsRequest(session.access, action, body, session.grant);
      if (this.roomSession !== session) return false;
      const room = readRoom(reply.room);
      if (!room) throw new Error("unusable room");
      if (seq > this.appliedSeq) {
        this.room = room;
        this.appliedSeq = seq;
        this.unavailable = false;
        if (!this.manages) this.recruitOpen = false;
      }
      if (action !== "state") this.message = "";
      this.changed();
      return true;
    } catch (error) {
      if (this.roomSession !== session) return false;
      const reason = reasonOf(error);
      if (error instanceof ServiceError && ENDING_REASONS.has(reason)) {
        this.endSession();
        if (ACCESS_REASONS.has(reason)) this.dropAccess();
        this.message = error.message;
      } else if (action === "state") {
        this.unavailable = true;
      } else {
        this.message = error instanceof ServiceError ? error.message : translate(TEXTS.requestFailed);
      }
      this.changed();
      return false;
    }
  }

  /** Gives a room back; every failure is ignored. */
  leaveRoom(session: RoomSession): Promise<void> {
    const leaving = this.edges.roomsRequest(session.access, "leave", {}, session.grant).then(
      () => undefined,
      () => undefined,
    );
    this.lastLeave = leaving;
    return leaving;
  }

  /** Rating or reporting the other person of a pair call; the reply counts only for the call it was sent in. */
  async pairFeedback(payload: { action: "rate"; stars: number } | { action: "report"; tags: readonly string[]; note: string }): Promise<boolean> {
    const code = this.pairCode;
    const media = this.media;
    if (code === undefined || !media) return false;
    try {
      const endpoint = await this.edges.voiceEndpoint();
      const { ok, body } = await this.edges.postTicket(endpoint, { ...payload, code }, FEEDBACK_TIMEOUT_MS);
      const pair = ok ? readTicketPair(body) : undefined;
      if (!pair || this.media !== media || this.pairCode !== code) return false;
      this.own = pair.own;
      this.peer = pair.peer;
      this.changed();
      return true;
    } catch {
      return false;
    }
  }

  private dropAccess(): void {
    this.access = undefined;
    this.restartPolling();
  }

  // ---- polling ----

  private get pollWanted(): boolean {
    return this.live && this.access !== undefined && this.phase !== "joining" && !this.closed;
  }

  private get listWanted(): boolean {
    const tab = this.inputs.tab;
    return tab === "groups" || (tab === "home" && (!this.connected || this.foldLive));
  }

  private restartPolling(): void {
    this.pollGeneration += 1;
    clearTimeout(this.pollTimer);
    this.pollTimer = undefined;
    // A pass still in flight sees the new generation, drops its results and starts the next pass itself.
    if (this.pollWanted && !this.polling) void this.pollPass();
  }

  private async pollPass(): Promise<void> {
    const generation = this.pollGeneration;
    const current = () => generation === this.pollGeneration;
    this.polling = true;
    try {
      if (this.connected) await this.roomAction("state", {});
      const access = this.access;
      if (current() && access && this.listWanted) await this.list(access, current);
    } finally {
      this.polling = false;
    }
    if (!this.pollWanted) return;
    if (!current()) {
      void this.pollPass();
      return;
    }
    this.pollTimer = setTimeout(() => void this.pollPass(), this.connected ? POLL_CONNECTED_MS : POLL_IDLE_MS);
  }

  private listFields(): Record<string, unknown> {
    const groups = this.inputs.tab === "groups";
    const fields: Record<string, unknown> = {
      game: this.filters.game,
      capacity: this.filters.capacity,
      purpose: this.filters.purpose,
      calls: groups,
    };
    if (this.inputs.tableView || groups) fields.page = this.filters.page;
    if (this.roomSession) fields.exclude = this.roomSession.grant.key;
    return fields;
  }

  private async list(access: ServiceAccess, current: () => boolean): Promise<void> {
    try {
      const reply = await this.edges.roomsRequest(access, "list", this.listFields());
      if (!current() || this.access !== access) return;
      const calls = readChannels(reply.calls);
      if (calls) this.calls = calls;
      this.rooms = readRooms(reply.rooms);
      this.total = typeof reply.total === "number" ? reply.total : this.rooms.length;
      if (this.inputs.tableView && typeof reply.page === "number" && reply.page !== this.filters.page) {
        this.filters = { ...this.filters, page: reply.page };
      }
      this.unavailable = false;
    } catch (error) {
      if (!current() || this.access !== access) return;
      this.rooms = [];
      this.unavailable = true;
      if (error instanceof ServiceError && ACCESS_REASONS.has(error.reason)) {
        this.inputs.navigate("home");
        this.dropAccess();
        this.message = error.message;
      }
    }
    this.changed();
  }

  // ---- media ----

  private mediaEvent(media: MediaRoom, event: MediaEvent): void {
    if (media !== this.media) return;
    switch (event) {
      case "peers":
        this.refreshPeers(media);
        break;
      case "peersSoon":
        queueMicrotask(() => this.refreshPeers(media));
        break;
      case "reconnecting":
        this.phase = "recovering";
        this.changed();
        break;
      case "reconnected":
        this.refreshPeers(media);
        this.phase = "ready";
        this.restartPolling();
        this.changed();
        break;
      case "disconnected": {
        const direct = this.enteredByDirect;
        this.endSession();
        this.message = translate(direct ? TEXTS.callEnded : TEXTS.connectionClosed);
        this.changed();
        break;
      }
    }
  }

  private refreshPeers(media: MediaRoom): void {
    if (media !== this.media) return;
    const peers = media.peers();
    const profiles = new Map<string, ProfileRecord>();
    const tracks = new Map<string, MediaStreamTrack>();
    for (const peer of peers) {
      const profile = parseProfile(peer.metadata);
      if (profile) profiles.set(peer.identity, profile);
      const track = peer.audio[0];
      if (track) tracks.set(peer.identity, track);
    }
    this.peerPresent = peers.length > 0;
    this.profiles = profiles;
    this.tracks = tracks;
    this.changed();
  }

  private sendMetadata(): void {
    const media = this.media;
    const profile = this.inputs.savedProfile;
    if (!media || !this.connected || !profile) return;
    const text = profileText(profile);
    if (text === this.metadataSent) return;
    this.metadataSent = text;
    media.setMetadata(text).catch(() => {
      if (media !== this.media) return;
      this.metadataSent = undefined;
      this.message = translate(TEXTS.profileFailed);
      this.changed();
    });
  }

  /** Selects the chosen output device; only the latest attempt counts. */
  selectOutput(): void {
    const sink = this.sink;
    if (!sink || !this.connected) return;
    this.outputAttempt += 1;
    const attempt = this.outputAttempt;
    sink.select(this.inputs.outputDevice).then(
      () => {
        if (attempt !== this.outputAttempt || sink !== this.sink) return;
        this.outputError = "";
        this.changed();
      },
      () => {
        if (attempt !== this.outputAttempt || sink !== this.sink) return;
        this.outputError = translate(TEXTS.outputFailed);
        this.changed();
      },
    );
  }

  get outputSink(): S | undefined {
    return this.sink;
  }

  private queuePublishing(work: () => Promise<void>): void {
    this.publishing = this.publishing.then(work, work);
  }

  private trackChanged(before: MediaStreamTrack | undefined, next: MediaStreamTrack | undefined): void {
    const media = this.media;
    if (!media) return;
    if (before && this.publishedTrack === before) {
      this.publishedTrack = undefined;
      this.published = false;
      this.changed();
    }
    if (before) {
      this.queuePublishing(async () => {
        if (media !== this.media) return;
        await media.unpublish(before).catch(() => undefined);
      });
    }
    if (!next) return;
    this.queuePublishing(async () => {
      if (media !== this.media || this.inputs.micTrack !== next) return;
      try {
        await media.publishMicrophone(next);
      } catch {
        if (media !== this.media) return;
        this.inputs.stopMicrophone();
        this.message = translate(TEXTS.publishFailed);
        this.changed();
        return;
      }
      if (media !== this.media || this.inputs.micTrack !== next) return;
      this.publishedTrack = next;
      this.published = true;
      this.changed();
    });
  }

  // ---- the way out ----

  endSession(): void {
    const media = this.media;
    this.media = undefined;
    this.pairCode = undefined;
    this.inputs.stopMicrophone();
    if (media) {
      media.unlisten();
      void media.disconnect().catch(() => undefined);
    }
    if (this.roomSession) {
      void this.leaveRoom(this.roomSession);
      this.roomSession = undefined;
    }
    this.sink?.close();
    this.sink = undefined;
    this.tracks = new Map();
    this.peerPresent = false;
    this.profiles = new Map();
    this.switchTarget = undefined;
    this.inputs.navigate("home");
    this.published = false;
    this.publishedTrack = undefined;
    this.metadataSent = undefined;
    this.recruitOpen = false;
    this.detailsOpen = false;
    this.room = undefined;
    this.unavailable = false;
    this.phase = "idle";
    this.outputError = "";
    this.soundSettingsOpen = false;
    this.queuedKey = undefined;
    this.enteredByDirect = false;
    this.entryEpoch += 1;
    this.restartPolling();
    this.changed();
  }

  /** "Выйти" and the call bar's end button. */
  leave(): void {
    this.endSession();
    this.message = "";
    this.changed();
    if (!this.live) this.inputs.close();
  }

  /** "Завершить и перейти": the old room is left before the new one is joined. */
  async confirmSwitch(): Promise<void> {
    const target = this.switchTarget;
    if (target === undefined) return;
    const session = this.roomSession;
    this.roomSession = undefined;
    this.endSession();
    const epoch = this.entryEpoch;
    if (session) await this.leaveRoom(session);
    if (epoch !== this.entryEpoch || this.closed) return;
    this.queuedKey = target;
    this.changed();
  }

  /** The module is going away: tear down and let no late reply store anything. */
  close(): void {
    this.endSession();
    this.closed = true;
    clearTimeout(this.pollTimer);
    this.listeners.clear();
  }

  // ---- derived values ----

  get ownUid(): string {
    return this.roomSession?.grant.uid ?? "";
  }

  get manages(): boolean {
    const room = this.room;
    if (!room) return false;
    return room.canManage ?? room.owner === this.ownUid;
  }

  get callBarShown(): boolean {
    return this.connected && this.inputs.tab !== "lobby";
  }

  get seatCount(): number {
    if (this.live) return this.room?.players.length ?? 0;
    return this.peerPresent ? 2 : 1;
  }

  get inRoom(): boolean {
    const uid = this.ownUid;
    return this.room?.players.some((player) => player.id === uid) ?? false;
  }

  /** The peer role's identity in a pair call. */
  get peerIdentity(): string {
    return this.guest ? "host" : "guest";
  }

  get ownName(): string {
    return ownDisplayName(this.access?.name, this.inputs.savedProfile?.name, this.live ? false : this.guest);
  }

  get peerName(): string {
    return pairPeerName(this.profiles.get(this.peerIdentity)?.name, this.guest);
  }

  /** Whether the toast shows, and its text. */
  get toast(): string {
    return toastText({
      message: this.message,
      outputError: this.outputError,
      unavailable: this.unavailable,
      recovering: this.phase === "recovering",
      confirming: this.room !== undefined && !this.inRoom,
    });
  }
}

/** The own display name: the login name, else the saved profile's, else the role's. */
export function ownDisplayName(loginName: string | undefined, savedName: string | undefined, pairGuest: boolean): string {
  if (loginName) return loginName;
  if (savedName) return savedName;
  return translate(pairGuest ? "Гость" : "Организатор");
}

export function pairPeerName(profileName: string | undefined, guest: boolean): string {
  return profileName || translate(guest ? "Организатор" : "Гость");
}

export interface ToastState {
  message: string;
  outputError: string;
  unavailable: boolean;
  recovering: boolean;
  confirming: boolean;
}

/** The first text that applies, or "" when the toast is hidden. */
export function toastText(state: ToastState): string {
  if (state.message) return state.message;
  if (state.outputError) return state.outputError;
  if (state.unavailable) return translate(TEXTS.unavailable);
  if (state.recovering) return translate(TEXTS.recovering);
  if (state.confirming) return translate(TEXTS.confirming);
  return "";
}

export interface OverlayEntry {
  id: string;
  name: string;
  avatar?: string;
}

/** The members the overlay shows: nobody until connected. */
export function overlayRoster(session: Pick<VoiceSession, "connected" | "live" | "ownName" | "room" | "ownUid" | "guest" | "peerPresent" | "peerName">): OverlayEntry[] {
  if (!session.connected) return [];
  if (session.live) {
    const others = (session.room?.players ?? []).filter((player) => player.id !== session.ownUid);
    return [{ id: "self", name: session.ownName }, ...others.map((player) => ({ id: player.id, name: player.name }))];
  }
  const roster: OverlayEntry[] = [{ id: "self", name: session.ownName, avatar: session.guest ? "sasha" : "lera" }];
  if (session.peerPresent) roster.push({ id: "peer", name: session.peerName, avatar: session.guest ? "lera" : "sasha" });
  return roster;
}
