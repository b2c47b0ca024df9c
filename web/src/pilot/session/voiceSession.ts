// The voice module's session: the store the views read and the pieces that change it — the way in
// (`RoomEntry`), room actions, polling, the media link and the pair ticket. Each piece owns its bookkeeping
// and is handed the store and the edges it needs; the session only starts what the views ask for.
// It talks to the service and the media room only through its edges, so every rule runs against doubles.
import { translate } from "../../main/i18n";
import { profileText } from "../../main/profile/profileRecord";
import type { Tab } from "../../main/shell/navigationBar";
import { MediaLink } from "./mediaLink";
import { Polling } from "./polling";
import { managesRoom } from "./records";
import { RoomActions } from "./roomActions";
import { RoomEntry } from "./roomEntry";
import {
  depart,
  initialSnapshot,
  isConnected,
  shellState,
  type BrowseFilters,
  type EnterTarget,
  type SessionEdges,
  type SessionInputs,
  type SessionSink,
  type SessionSnapshot,
  type VoiceMode,
} from "./sessionState";
import { toastText } from "./sessionToast";
import { Store } from "./store";
import { PairTicket, type PairFeedback } from "./ticket";

type Dialogs = Partial<Pick<SessionSnapshot, "soundSettingsOpen" | "detailsOpen" | "recruitOpen" | "switchTarget">>;

export class VoiceSession<S extends SessionSink = SessionSink> {
  readonly store: Store<SessionSnapshot>;
  private inputs: SessionInputs;
  private readonly actions: RoomActions;
  private readonly link: MediaLink<S>;
  private readonly entry: RoomEntry<S>;
  private readonly polling: Polling;
  private readonly ticket: PairTicket;

  constructor(
    readonly mode: VoiceMode,
    edges: SessionEdges<S>,
    inputs: SessionInputs,
  ) {
    this.inputs = inputs;
    this.store = new Store(initialSnapshot(mode, inputs));
    const shell = () => this.inputs;
    this.actions = new RoomActions(this.store, edges.roomsRequest, shell);
    this.link = new MediaLink(this.store, edges, shell);
    this.ticket = new PairTicket(this.store, edges);
    this.entry = new RoomEntry(this.store, mode === "live", edges, shell, { link: this.link, actions: this.actions, ticket: this.ticket });
    this.polling = new Polling(this.store, edges.roomsRequest, this.actions, shell);
  }

  get state(): Readonly<SessionSnapshot> {
    return this.store.state;
  }

  subscribe(listener: () => void): () => void {
    return this.store.subscribe(() => listener());
  }

  /** Takes the shell's newest inputs: its values are a change of state like any other. */
  update(next: SessionInputs): void {
    this.inputs = next;
    const values = shellState(next);
    // The shell reads the saved profile anew on every drawing: the same text is the same profile.
    const before = this.state.savedProfile;
    if (before && values.savedProfile && profileText(before) === profileText(values.savedProfile)) values.savedProfile = before;
    this.store.set(values);
  }

  navigate(tab: Tab): void {
    this.inputs.navigate(tab);
  }

  setCode(code: string): void {
    this.store.set({ code });
  }

  setMessage(message: string): void {
    this.store.set({ message });
  }

  setFilters(filters: BrowseFilters): void {
    this.store.set({ filters });
  }

  setFold(foldLive: boolean): void {
    this.store.set({ foldLive });
  }

  setDialogs(dialogs: Dialogs): void {
    this.store.set(dialogs);
  }

  /** Submitting the entry form: the live login with the typed name, or the pair call. */
  submitEntry(name = ""): Promise<void> {
    return this.entry.enter(undefined, name);
  }

  enterRoom(target?: EnterTarget): Promise<void> {
    return this.entry.enter(target);
  }

  roomAction(action: string, body: Record<string, unknown> = {}): Promise<boolean> {
    return this.actions.act(action, body);
  }

  pairFeedback(payload: PairFeedback): Promise<boolean> {
    return this.ticket.feedback(payload);
  }

  get outputSink(): S | undefined {
    return this.link.output;
  }

  selectOutput(): void {
    this.link.selectOutput();
  }

  /** Any way out of the room: back to the room's defaults, the message kept. */
  endSession(): void {
    depart(this.store, this.inputs);
  }

  /** "Выйти" and the call bar's end button. */
  leave(): void {
    depart(this.store, this.inputs, { message: "" });
    if (!this.live) this.inputs.close();
  }

  /** "Завершить и перейти": the old room is left, and once its seat is given back the new one is joined. */
  async confirmSwitch(): Promise<void> {
    const target = this.state.switchTarget;
    if (target === undefined) return;
    this.endSession();
    const latest = this.entry.latest;
    await this.actions.settled();
    // Another entry started meanwhile: that one wins.
    if (this.entry.latest !== latest) return;
    await this.entry.enter({ key: target });
  }

  /** The module is going away: tear down and let no late reply store anything. */
  close(): void {
    this.endSession();
    this.polling.stop();
    this.store.close();
  }

  // ---- derived values ----

  get live(): boolean {
    return this.mode === "live";
  }

  get connected(): boolean {
    return isConnected(this.state.phase);
  }

  get ownUid(): string {
    return this.state.roomSession?.grant.uid ?? "";
  }

  get manages(): boolean {
    const room = this.state.room;
    return room !== undefined && managesRoom(room, this.ownUid);
  }

  get callBarShown(): boolean {
    return this.connected && this.state.tab !== "lobby";
  }

  get seatCount(): number {
    if (this.live) return this.state.room?.players.length ?? 0;
    return this.state.peerPresent ? 2 : 1;
  }

  get inRoom(): boolean {
    const uid = this.ownUid;
    return this.state.room?.players.some((player) => player.id === uid) ?? false;
  }

  /** The peer role's identity in a pair call. */
  get peerIdentity(): string {
    return this.state.guest ? "host" : "guest";
  }

  get ownName(): string {
    return ownDisplayName(this.state.access?.name, this.state.savedProfile?.name, this.live ? false : this.state.guest);
  }

  get peerName(): string {
    return pairPeerName(this.state.profiles.get(this.peerIdentity)?.name, this.state.guest);
  }

  /** The members the overlay shows. */
  get roster(): OverlayEntry[] {
    const { room, guest, peerPresent } = this.state;
    return overlayRoster({ connected: this.connected, live: this.live, ownName: this.ownName, ownUid: this.ownUid, room, guest, peerPresent, peerName: this.peerName });
  }

  /** Whether the toast shows, and its text. */
  get toast(): string {
    const state = this.state;
    return toastText({
      message: state.message,
      outputError: state.outputError,
      unavailable: state.unavailable,
      recovering: state.phase === "recovering",
      confirming: state.room !== undefined && !this.inRoom,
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

export interface RosterInputs {
  connected: boolean;
  live: boolean;
  ownName: string;
  ownUid: string;
  room: SessionSnapshot["room"];
  guest: boolean;
  peerPresent: boolean;
  peerName: string;
}

/** The members the overlay shows: nobody until connected. */
export function overlayRoster(session: RosterInputs): OverlayEntry[] {
  if (!session.connected) return [];
  if (session.live) {
    const others = (session.room?.players ?? []).filter((player) => player.id !== session.ownUid);
    return [{ id: "self", name: session.ownName }, ...others.map((player) => ({ id: player.id, name: player.name }))];
  }
  const roster: OverlayEntry[] = [{ id: "self", name: session.ownName, avatar: session.guest ? "sasha" : "lera" }];
  if (session.peerPresent) roster.push({ id: "peer", name: session.peerName, avatar: session.guest ? "lera" : "sasha" });
  return roster;
}
