// The media client's side of the session: one media room at a time with its output sink, its events and the
// peers it reports, and what the session hands it (the own profile as metadata, the output device, the
// microphone on one publishing queue). The room, the sink and the queue are this piece's own; leaving the
// room in the snapshot closes them.
import { translate } from "../../main/i18n";
import type { ProfileRecord } from "../../main/profile/profileRecord";
import { parseProfile, profileText } from "../../main/profile/profileRecord";
import type { MediaEvent, MediaRoom } from "./mediaRoom";
import { depart, isConnected, type SessionEdges, type SessionSink, type SessionStore, type Shell } from "./sessionState";
import { TEXTS } from "./sessionTexts";
import { Stamps } from "./stamps";

type MediaEdges<S extends SessionSink> = Pick<SessionEdges<S>, "createMediaRoom" | "createOutputSink">;

export class MediaLink<S extends SessionSink> {
  private readonly rooms = new Stamps();
  private readonly outputs = new Stamps();
  private media: MediaRoom | undefined;
  private sink: S | undefined;
  private publishing: Promise<void> = Promise.resolve();
  private openQueue: () => void = () => undefined;
  private publishedTrack: MediaStreamTrack | undefined;
  private metadataSent: string | undefined;

  constructor(
    private readonly store: SessionStore,
    private readonly edges: MediaEdges<S>,
    private readonly shell: () => Shell,
  ) {
    store.subscribe((next, before) => {
      if (next.phase === "idle" && this.media) this.close();
      if (next.micTrack !== before.micTrack) this.trackChanged(before.micTrack, next.micTrack);
      if (next.outputDevice !== before.outputDevice) this.selectOutput();
      if (next.savedProfile !== before.savedProfile) this.sendMetadata();
    });
  }

  /** The sink remote voices play through, while a room is open. */
  get output(): S | undefined {
    return this.sink;
  }

  /** A new media room and sink for a join; the microphone waits on the queue until the room is connected. */
  open(): void {
    this.media = this.edges.createMediaRoom();
    this.publishing = new Promise<void>((resolve) => {
      this.openQueue = resolve;
    });
    const micTrack = this.store.state.micTrack;
    if (micTrack) this.trackChanged(undefined, micTrack);
    const sink = this.edges.createOutputSink();
    this.sink = sink;
    void sink.context.resume().catch(() => undefined);
  }

  /** Connects the open room; whether it is still the current one afterwards. */
  async connect(url: string, token: string): Promise<boolean> {
    const media = this.media;
    if (!media) return false;
    const stamp = this.rooms.next();
    const live = () => this.rooms.live(stamp);
    media.listen((event) => {
      if (live()) this.mediaEvent(media, event, live);
    });
    try {
      await media.connect(url, token);
    } finally {
      this.openQueue();
    }
    if (live()) return true;
    media.unlisten();
    void media.disconnect().catch(() => undefined);
    return false;
  }

  /** The room is entered: who this side is, who else is there, and what goes out. */
  start(): void {
    const media = this.media;
    if (!media) return;
    this.store.set({ guest: media.localIdentity() === "guest" });
    this.refreshPeers(media);
    this.sendMetadata();
    this.selectOutput();
  }

  private close(): void {
    const media = this.media;
    this.rooms.drop();
    this.outputs.drop();
    this.media = undefined;
    this.openQueue();
    this.publishedTrack = undefined;
    this.metadataSent = undefined;
    this.sink?.close();
    this.sink = undefined;
    if (media) {
      media.unlisten();
      void media.disconnect().catch(() => undefined);
    }
  }

  private mediaEvent(media: MediaRoom, event: MediaEvent, live: () => boolean): void {
    switch (event) {
      case "peers":
        this.refreshPeers(media);
        break;
      case "peersSoon":
        queueMicrotask(() => {
          if (live()) this.refreshPeers(media);
        });
        break;
      case "reconnecting":
        this.store.set({ phase: "recovering" });
        break;
      case "reconnected":
        this.refreshPeers(media);
        this.store.set({ phase: "ready" });
        break;
      case "disconnected":
        depart(this.store, this.shell(), { message: translate(this.store.state.enteredByDirect ? TEXTS.callEnded : TEXTS.connectionClosed) });
        break;
    }
  }

  private refreshPeers(media: MediaRoom): void {
    const peers = media.peers();
    const profiles = new Map<string, ProfileRecord>();
    const tracks = new Map<string, MediaStreamTrack>();
    for (const peer of peers) {
      const profile = parseProfile(peer.metadata);
      if (profile) profiles.set(peer.identity, profile);
      const track = peer.audio[0];
      if (track) tracks.set(peer.identity, track);
    }
    this.store.set({ peerPresent: peers.length > 0, profiles, tracks });
  }

  private sendMetadata(): void {
    const media = this.media;
    const { phase, savedProfile } = this.store.state;
    if (!media || !isConnected(phase) || !savedProfile) return;
    const text = profileText(savedProfile);
    if (text === this.metadataSent) return;
    this.metadataSent = text;
    const stamp = this.rooms.next();
    media.setMetadata(text).catch(() => {
      if (!this.rooms.live(stamp)) return;
      this.metadataSent = undefined;
      this.store.set({ message: translate(TEXTS.profileFailed) });
    });
  }

  /** Selects the chosen output device; only the latest attempt counts. */
  selectOutput(): void {
    const sink = this.sink;
    if (!sink || !isConnected(this.store.state.phase)) return;
    const attempt = this.outputs.next();
    sink.select(this.store.state.outputDevice).then(
      () => {
        if (this.outputs.current(attempt)) this.store.set({ outputError: "" });
      },
      () => {
        if (this.outputs.current(attempt)) this.store.set({ outputError: translate(TEXTS.outputFailed) });
      },
    );
  }

  private queuePublishing(work: () => Promise<void>): void {
    this.publishing = this.publishing.then(work, work);
  }

  private trackChanged(before: MediaStreamTrack | undefined, next: MediaStreamTrack | undefined): void {
    const media = this.media;
    if (!media) return;
    const stamp = this.rooms.next();
    const current = () => this.rooms.live(stamp);
    if (before && this.publishedTrack === before) {
      this.publishedTrack = undefined;
      this.store.set({ published: false });
    }
    if (before) {
      this.queuePublishing(async () => {
        if (current()) await media.unpublish(before).catch(() => undefined);
      });
    }
    if (!next) return;
    this.queuePublishing(async () => {
      if (!current() || this.store.state.micTrack !== next) return;
      try {
        await media.publishMicrophone(next);
      } catch {
        if (!current()) return;
        this.shell().stopMicrophone();
        this.store.set({ message: translate(TEXTS.publishFailed) });
        return;
      }
      if (!current() || this.store.state.micTrack !== next) return;
      this.publishedTrack = next;
      this.store.set({ published: true });
    });
  }
}
