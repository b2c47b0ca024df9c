// The media client's side of the session: its events, the peers it reports, and what the session hands it —
// the own profile as metadata, the output device and the microphone on one publishing queue. Every piece
// checks that its media room object is still the current one.
import { translate } from "../../main/i18n";
import type { ProfileRecord } from "../../main/profile/profileRecord";
import { parseProfile, profileText } from "../../main/profile/profileRecord";
import type { MediaEvent, MediaRoom } from "./mediaRoom";
import type { SessionState } from "./sessionState";
import { TEXTS } from "./sessionTexts";

export function mediaEvent(session: SessionState, media: MediaRoom, event: MediaEvent): void {
  if (media !== session.media) return;
  switch (event) {
    case "peers":
      refreshPeers(session, media);
      break;
    case "peersSoon":
      queueMicrotask(() => refreshPeers(session, media));
      break;
    case "reconnecting":
      session.phase = "recovering";
      session.changed();
      break;
    case "reconnected":
      refreshPeers(session, media);
      session.phase = "ready";
      session.restartPolling();
      session.changed();
      break;
    case "disconnected": {
      const direct = session.enteredByDirect;
      session.endSession();
      session.message = translate(direct ? TEXTS.callEnded : TEXTS.connectionClosed);
      session.changed();
      break;
    }
  }
}

export function refreshPeers(session: SessionState, media: MediaRoom): void {
  if (media !== session.media) return;
  const peers = media.peers();
  const profiles = new Map<string, ProfileRecord>();
  const tracks = new Map<string, MediaStreamTrack>();
  for (const peer of peers) {
    const profile = parseProfile(peer.metadata);
    if (profile) profiles.set(peer.identity, profile);
    const track = peer.audio[0];
    if (track) tracks.set(peer.identity, track);
  }
  session.peerPresent = peers.length > 0;
  session.profiles = profiles;
  session.tracks = tracks;
  session.changed();
}

export function sendMetadata(session: SessionState): void {
  const media = session.media;
  const profile = session.inputs.savedProfile;
  if (!media || !session.connected || !profile) return;
  const text = profileText(profile);
  if (text === session.metadataSent) return;
  session.metadataSent = text;
  media.setMetadata(text).catch(() => {
    if (media !== session.media) return;
    session.metadataSent = undefined;
    session.message = translate(TEXTS.profileFailed);
    session.changed();
  });
}

/** Selects the chosen output device; only the latest attempt counts. */
export function selectOutput(session: SessionState): void {
  const sink = session.sink;
  if (!sink || !session.connected) return;
  session.outputAttempt += 1;
  const attempt = session.outputAttempt;
  sink.select(session.inputs.outputDevice).then(
    () => {
      if (attempt !== session.outputAttempt || sink !== session.sink) return;
      session.outputError = "";
      session.changed();
    },
    () => {
      if (attempt !== session.outputAttempt || sink !== session.sink) return;
      session.outputError = translate(TEXTS.outputFailed);
      session.changed();
    },
  );
}

function queuePublishing(session: SessionState, work: () => Promise<void>): void {
  session.publishing = session.publishing.then(work, work);
}

export function trackChanged(session: SessionState, before: MediaStreamTrack | undefined, next: MediaStreamTrack | undefined): void {
  const media = session.media;
  if (!media) return;
  if (before && session.publishedTrack === before) {
    session.publishedTrack = undefined;
    session.published = false;
    session.changed();
  }
  if (before) {
    queuePublishing(session, async () => {
      if (media !== session.media) return;
      await media.unpublish(before).catch(() => undefined);
    });
  }
  if (!next) return;
  queuePublishing(session, async () => {
    if (media !== session.media || session.inputs.micTrack !== next) return;
    try {
      await media.publishMicrophone(next);
    } catch {
      if (media !== session.media) return;
      session.inputs.stopMicrophone();
      session.message = translate(TEXTS.publishFailed);
      session.changed();
      return;
    }
    if (media !== session.media || session.inputs.micTrack !== next) return;
    session.publishedTrack = next;
    session.published = true;
    session.changed();
  });
}
