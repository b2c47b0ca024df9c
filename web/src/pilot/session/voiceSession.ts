// The voice module's controller: from the entry form to a media room and back. It holds the session's state
// (`SessionState`) and hands each concern to the file beside it: the way in, room actions, polling, the media
// client's events, the toast. It talks to the service and to the media room only through its edges, so every
// rule runs against scripted doubles in tests.
import { translate } from "../../main/i18n";
import type { Tab } from "../../main/shell/navigationBar";
import type { MediaRoom } from "./mediaRoom";
import * as mediaEvents from "./mediaEvents";
import * as polling from "./polling";
import * as roomActions from "./roomActions";
import * as roomEntry from "./roomEntry";
import { SessionState, type BrowseFilters, type EnterTarget, type RoomSession, type SessionInputs, type SessionSink } from "./sessionState";
import { toastText } from "./sessionToast";

export class VoiceSession<S extends SessionSink = SessionSink> extends SessionState<S> {
  private readonly listeners = new Set<() => void>();

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Tells the views; once idle, a room queued by a switch is entered instead. */
  changed(): void {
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

  enterRoom(target?: EnterTarget): Promise<void> {
    return roomEntry.enterRoom(this, target);
  }

  // ---- room actions ----

  roomAction(action: string, body: Record<string, unknown> = {}): Promise<boolean> {
    return roomActions.roomAction(this, action, body);
  }

  leaveRoom(session: RoomSession): Promise<void> {
    return roomActions.leaveRoom(this, session);
  }

  pairFeedback(payload: roomActions.PairFeedback): Promise<boolean> {
    return roomActions.pairFeedback(this, payload);
  }

  dropAccess(): void {
    this.access = undefined;
    this.restartPolling();
  }

  // ---- polling ----

  restartPolling(): void {
    polling.restartPolling(this);
  }

  // ---- media ----

  refreshPeers(media: MediaRoom): void {
    mediaEvents.refreshPeers(this, media);
  }

  sendMetadata(): void {
    mediaEvents.sendMetadata(this);
  }

  selectOutput(): void {
    mediaEvents.selectOutput(this);
  }

  trackChanged(before: MediaStreamTrack | undefined, next: MediaStreamTrack | undefined): void {
    mediaEvents.trackChanged(this, before, next);
  }

  get outputSink(): S | undefined {
    return this.sink;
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
