// The media room as the session sees it: a small face over the real-time media client, so the session's
// rules run against a fake in tests.
import { ConnectionState, Room, RoomEvent, Track, type RemoteParticipant } from "livekit-client";

/** What the session reacts to. `peersSoon` asks for a refresh once the client has updated its lists. */
export type MediaEvent = "peers" | "peersSoon" | "reconnecting" | "reconnected" | "disconnected";

export interface RemotePeer {
  identity: string;
  metadata: string | undefined;
  /** Audio tracks that are subscribed and not muted. */
  audio: MediaStreamTrack[];
}

export interface MediaRoom {
  listen(handler: (event: MediaEvent) => void): void;
  /** Removes every listener the session registered. */
  unlisten(): void;
  connect(url: string, token: string): Promise<void>;
  disconnect(): Promise<void>;
  localIdentity(): string;
  peers(): RemotePeer[];
  setMetadata(text: string): Promise<void>;
  publishMicrophone(track: MediaStreamTrack): Promise<void>;
  /** Unpublishing also stops the track. */
  unpublish(track: MediaStreamTrack): Promise<void>;
}

const PEER_EVENTS = [
  RoomEvent.ParticipantMetadataChanged,
  RoomEvent.ParticipantConnected,
  RoomEvent.ParticipantDisconnected,
  RoomEvent.TrackSubscribed,
  RoomEvent.TrackMuted,
  RoomEvent.TrackUnmuted,
] as const;

function audioOf(participant: RemoteParticipant): MediaStreamTrack[] {
  const tracks: MediaStreamTrack[] = [];
  for (const publication of participant.audioTrackPublications.values()) {
    const track = publication.track?.mediaStreamTrack;
    if (track && !publication.isMuted) tracks.push(track);
  }
  return tracks;
}

/** The media client's room: only disconnect-on-page-leave; adaptive stream and dynacast stay off. */
export function livekitMediaRoom(): MediaRoom {
  const room = new Room({ disconnectOnPageLeave: true });
  let handler: ((event: MediaEvent) => void) | undefined;
  const emit = (event: MediaEvent) => () => handler?.(event);
  const bindings: [RoomEvent, () => void][] = [
    ...PEER_EVENTS.map((name): [RoomEvent, () => void] => [name, emit("peers")]),
    [RoomEvent.TrackUnsubscribed, emit("peersSoon")],
    [RoomEvent.Reconnecting, emit("reconnecting")],
    [RoomEvent.SignalReconnecting, emit("reconnecting")],
    [RoomEvent.Reconnected, emit("reconnected")],
    [RoomEvent.Disconnected, emit("disconnected")],
  ];
  return {
    listen(next) {
      handler = next;
      for (const [name, run] of bindings) room.on(name, run);
    },
    unlisten() {
      handler = undefined;
      for (const [name, run] of bindings) room.off(name, run);
    },
    async connect(url, token) {
      await room.connect(url, token, { autoSubscribe: true, maxRetries: 0 });
    },
    async disconnect() {
      if (room.state !== ConnectionState.Disconnected) await room.disconnect();
    },
    localIdentity: () => room.localParticipant.identity,
    peers: () =>
      [...room.remoteParticipants.values()].map((participant) => ({
        identity: participant.identity,
        metadata: participant.metadata,
        audio: audioOf(participant),
      })),
    async setMetadata(text) {
      await room.localParticipant.setMetadata(text);
    },
    async publishMicrophone(track) {
      await room.localParticipant.publishTrack(track, { source: Track.Source.Microphone, dtx: true, red: true });
    },
    async unpublish(track) {
      await room.localParticipant.unpublishTrack(track, true);
    },
  };
}
