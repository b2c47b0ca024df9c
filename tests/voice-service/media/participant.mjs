// One participant of a media room: its signalling socket, its peer connections, the microphone it
// publishes and the tracks of others forwarded to it.
//
// Two signalling modes: `single` (the "/rtc/v1" path) uses one peer connection that the client offers on
// for sending and receiving; the service asks the client for receive sections and fills them in its answers.
// `dual` (the "/rtc" path) adds a subscriber connection that the service offers on.
import { randomBytes } from 'node:crypto';
import { MediaStreamTrack } from 'werift';
import {
  DisconnectReason,
  LeaveRequest,
  LeaveRequest_Action,
  MediaSectionsRequirement,
  ParticipantInfo,
  ParticipantInfo_State,
  ParticipantPermission,
  Pong,
  RequestResponse,
  RequestResponse_Reason,
  SessionDescription,
  SignalResponse,
  SignalTarget,
  TrackInfo,
  TrackPublishedResponse,
  TrackType,
  TrickleRequest,
} from '@livekit/protocol';
import { createOpusDecoder } from './opus.mjs';
import { keepInactiveSectionsOpen, mediaSections, setSectionMsid } from './sdp.mjs';
import { createSpeakingDetector, SPEAKING_WINDOW_MS } from './speaking.mjs';
import { PeerTransport } from './transport.mjs';

const NO_SAMPLES = new Int16Array(0);

// Signalling messages kept for a participant whose socket dropped, delivered when it resumes.
const MAX_QUEUED_WHILE_DETACHED = 500;

export const newSid = (prefix) => `${prefix}${randomBytes(6).toString('hex')}`;

export class Participant {
  constructor({ room, identity, name, metadata, mode, log }) {
    this.room = room;
    this.sid = newSid('PA_');
    this.identity = identity;
    this.name = name;
    this.metadata = metadata;
    this.mode = mode;
    this.log = log;
    this.joinedAt = Date.now();
    this.version = 0;
    this.socket = null;
    this.queued = [];
    this.gone = false;
    this.chain = Promise.resolve();
    // Track sid → published microphone { info, cid, mid, media, detector, stopListening }.
    this.published = new Map();
    // cid → TrackInfo announced by AddTrackRequest and waiting for its media section.
    this.announced = new Map();
    // Mids on which the client has ever sent media; never reused to carry forwarded tracks.
    this.sendingMids = new Set();
    this.forwards = [];
    this.subscriberOffer = { busy: false, again: false, iceRestart: false, id: 0 };
    this.publisher = this.makeTransport(SignalTarget.PUBLISHER);
    this.subscriber = mode === 'dual' ? this.makeTransport(SignalTarget.SUBSCRIBER) : null;
  }

  makeTransport(target) {
    return new PeerTransport({
      onCandidate: (init) =>
        this.send('trickle', new TrickleRequest({ candidateInit: JSON.stringify(init), target })),
      onFailed: () => {
        this.log(`peer connection of ${this.identity} failed`);
        if (!this.socket) this.room.remove(this, DisconnectReason.CONNECTION_TIMEOUT);
      },
    });
  }

  // ---- signalling socket

  attach(socket) {
    this.socket = socket;
    socket.on('message', (data, isBinary) => {
      if (socket !== this.socket) return;
      if (!isBinary) return this.log(`text signalling message from ${this.identity} ignored`);
      this.room.onSignal(this, data);
    });
    socket.on('close', () => {
      if (socket !== this.socket) return;
      this.socket = null;
      this.room.onSocketLost(this);
    });
  }

  /** Ends the signalling socket without a leave, as a lost link would; the session waits for a resume. */
  dropSignalling() {
    const socket = this.socket;
    if (!socket) return false;
    this.socket = null;
    socket.terminate();
    this.room.onSocketLost(this);
    return true;
  }

  /** Replaces the signalling socket after a resume and delivers what was queued meanwhile. */
  resume(socket, firstMessage) {
    const old = this.socket;
    this.socket = null;
    old?.terminate();
    this.attach(socket);
    this.send(firstMessage.case, firstMessage.value);
    const queued = this.queued.splice(0);
    for (const bytes of queued) socket.send(bytes);
  }

  send(kind, value) {
    if (this.gone) return;
    const bytes = new SignalResponse({ message: { case: kind, value } }).toBinary();
    if (this.socket && this.socket.readyState === this.socket.OPEN) this.socket.send(bytes);
    else if (this.queued.length < MAX_QUEUED_WHILE_DETACHED) this.queued.push(bytes);
  }

  /** Runs work for this participant strictly after the work before it. */
  enqueue(work) {
    this.chain = this.chain.then(work).catch((error) => this.log(`${this.identity}: ${error?.message ?? error}`));
    return this.chain;
  }

  // ---- state shown to the room

  info(state = ParticipantInfo_State.ACTIVE) {
    this.version += 1;
    return new ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.name,
      metadata: this.metadata,
      state,
      tracks: [...this.published.values()].map((t) => t.info),
      joinedAt: BigInt(Math.floor(this.joinedAt / 1000)),
      joinedAtMs: BigInt(this.joinedAt),
      isPublisher: this.published.size > 0,
      permission: new ParticipantPermission({
        canSubscribe: true,
        canPublish: true,
        canPublishData: true,
        canUpdateMetadata: true,
      }),
      version: this.version,
    });
  }

  get speaking() {
    return [...this.published.values()].some((t) => t.detector.active);
  }

  get speakingLevel() {
    return Math.max(0, ...[...this.published.values()].map((t) => t.detector.level));
  }

  snapshot() {
    return {
      sid: this.sid,
      identity: this.identity,
      name: this.name,
      metadata: this.metadata,
      mode: this.mode,
      connected: this.socket !== null,
      tracks: [...this.published.values()].map((t) => ({ sid: t.info.sid, source: t.info.source, muted: t.info.muted })),
    };
  }

  // ---- requests from the client

  async handle(request) {
    const { case: kind, value } = request.message;
    switch (kind) {
      case 'offer':
        return this.answerOffer(value);
      case 'answer':
        return this.acceptSubscriberAnswer(value);
      case 'trickle':
        return this.addRemoteCandidate(value);
      case 'addTrack':
        return this.announceTrack(value);
      case 'mute':
        return this.setMuted(value.sid, value.muted);
      case 'updateMetadata':
        return this.updateMetadata(value);
      case 'ping':
        return this.send('pong', BigInt(Date.now()));
      case 'pingReq':
        return this.send('pongResp', new Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }));
      case 'leave':
        return this.room.remove(this, DisconnectReason.CLIENT_INITIATED);
      case 'syncState':
      case 'subscription':
      case 'trackSetting':
      case 'updateAudioTrack':
        return undefined;
      default:
        return this.log(`signalling request ${kind} from ${this.identity} not handled`);
    }
  }

  async addRemoteCandidate(trickle) {
    let init;
    try {
      init = JSON.parse(trickle.candidateInit);
    } catch {
      return this.log(`unreadable candidate from ${this.identity}`);
    }
    const transport = trickle.target === SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    await transport?.addRemoteCandidate(init);
  }

  announceTrack(request) {
    if (request.type !== TrackType.AUDIO) {
      return this.send(
        'requestResponse',
        new RequestResponse({
          reason: RequestResponse_Reason.UNSUPPORTED_TYPE,
          message: 'this service carries audio only',
          request: { case: 'addTrack', value: request },
        }),
      );
    }
    const info = new TrackInfo({
      sid: newSid('TR_'),
      type: request.type,
      name: request.name,
      source: request.source,
      muted: request.muted,
      mimeType: 'audio/opus',
      disableDtx: request.disableDtx,
      disableRed: request.disableRed,
      stereo: request.stereo,
      stream: request.stream,
    });
    this.announced.set(request.cid, info);
    this.send('trackPublished', new TrackPublishedResponse({ cid: request.cid, track: info }));
  }

  setMuted(trackSid, muted) {
    const track = this.published.get(trackSid);
    if (!track) return;
    track.info.muted = muted;
    if (muted) track.detector.silence();
    this.room.broadcastInfo(this);
  }

  updateMetadata(request) {
    this.metadata = request.metadata;
    if (request.name) this.name = request.name;
    this.send('requestResponse', new RequestResponse({ requestId: request.requestId, reason: RequestResponse_Reason.OK }));
    this.room.broadcastInfo(this);
  }

  // ---- the client's offers: its microphone in, and (single mode) forwarded tracks out

  async answerOffer(offer) {
    const sections = mediaSections(offer.sdp, 'audio');
    await this.publisher.setRemote('offer', offer.sdp);
    this.bindPublishedTracks(sections);
    this.dropUnpublishedTracks(sections);
    if (this.mode === 'single') await this.fillReceiveSections(sections);
    let sdp = keepInactiveSectionsOpen(await this.publisher.setLocal('answer'), offer.sdp);
    const midToTrackId = {};
    if (this.mode === 'single') {
      for (const forward of this.forwards) {
        if (forward.mid === null) continue;
        midToTrackId[forward.mid] = forward.track.info.sid;
        sdp = setSectionMsid(sdp, forward.mid, `${forward.owner.sid}|${forward.track.info.sid}`, forward.track.info.sid);
      }
    }
    this.send('answer', new SessionDescription({ type: 'answer', sdp, id: offer.id, midToTrackId }));
  }

  bindPublishedTracks(sections) {
    for (const section of sections) {
      if (section.rejected || !['sendonly', 'sendrecv'].includes(section.direction)) continue;
      if (this.sendingMids.has(section.mid)) continue;
      const info = this.announced.get(section.trackId);
      const transceiver = this.publisher.transceiverByMid(section.mid);
      if (!info || !transceiver) continue;
      this.announced.delete(section.trackId);
      this.sendingMids.add(section.mid);
      info.mid = section.mid;
      const track = { info, cid: section.trackId, mid: section.mid, media: transceiver.receiver.track };
      this.watchSpeaking(track);
      this.published.set(info.sid, track);
      this.room.onPublished(this, track);
    }
  }

  dropUnpublishedTracks(sections) {
    for (const track of [...this.published.values()]) {
      const section = sections.find((s) => s.mid === track.mid);
      const stillSending = section && !section.rejected && ['sendonly', 'sendrecv'].includes(section.direction);
      if (!stillSending) this.unpublish(track);
    }
  }

  unpublish(track) {
    if (!this.published.delete(track.info.sid)) return;
    track.stopListening();
    this.room.onUnpublished(this, track);
  }

  /**
   * Decodes the microphone's packets for its voice activity. A window with no packet at all (the sender's
   * silence suppression) counts as silence, as it would after a receiver's jitter buffer.
   */
  watchSpeaking(track) {
    track.detector = createSpeakingDetector(({ active, level }) => this.room.broadcastSpeaker(this, active, level));
    const decoder = createOpusDecoder();
    const packets = track.media.onReceiveRtp.subscribe((rtp) => {
      if (!track.info.muted) track.detector.feed(decoder.decode(rtp.payload), Date.now());
    });
    const tick = setInterval(() => {
      if (!track.info.muted) track.detector.feed(NO_SAMPLES, Date.now());
    }, SPEAKING_WINDOW_MS);
    track.stopListening = () => {
      clearInterval(tick);
      packets.unSubscribe();
      decoder.delete();
    };
  }

  /**
   * A forwarded track of its own for each receiver: the sender rewrites the header of every packet it
   * sends, so each one gets a fresh copy of the publisher's packet.
   */
  relay(track) {
    const media = new MediaStreamTrack({ kind: 'audio' });
    const packets = track.media.onReceiveRtp.subscribe((rtp) => media.writeRtp(rtp.serialize()));
    return { media, stop: () => packets.unSubscribe() };
  }

  async fillReceiveSections(sections) {
    const taken = new Set(this.forwards.map((f) => f.mid).filter((mid) => mid !== null));
    const free = sections.filter(
      (s) => !s.rejected && s.direction === 'recvonly' && !this.sendingMids.has(s.mid) && !taken.has(s.mid),
    );
    for (const forward of this.forwards) {
      if (forward.ended || forward.mid !== null) continue;
      const section = free.shift();
      if (!section) return;
      const transceiver = this.publisher.transceiverByMid(section.mid);
      transceiver.setDirection('sendonly');
      await transceiver.sender.replaceTrack(forward.relay.media);
      forward.transceiver = transceiver;
      forward.mid = section.mid;
    }
  }

  // ---- forwarded tracks of other participants

  forward(owner, track) {
    return this.enqueue(async () => {
      if (this.gone || this.forwards.some((f) => f.track === track && !f.ended)) return;
      const forward = { owner, track, relay: this.relay(track), transceiver: null, mid: null, ended: false };
      this.forwards.push(forward);
      if (this.mode === 'single') {
        this.send('mediaSectionsRequirement', new MediaSectionsRequirement({ numAudios: 1, numVideos: 0 }));
        return;
      }
      forward.transceiver = this.subscriber.pc.addTransceiver(forward.relay.media, { direction: 'sendonly' });
      await this.negotiateSubscriber();
    });
  }

  /**
   * Stops relaying a track that its owner no longer publishes. Its media section keeps its direction and
   * names, so the receiver sees no change of its description; the update without the track tells it the
   * track is gone, and the mid is never given to another track.
   */
  stopForward(track) {
    return this.enqueue(() => {
      for (const forward of this.forwards.filter((f) => f.track === track && !f.ended)) {
        forward.ended = true;
        forward.relay.stop();
      }
      this.forwards = this.forwards.filter((f) => !f.ended || f.mid !== null);
    });
  }

  async negotiateSubscriber({ iceRestart = false } = {}) {
    const state = this.subscriberOffer;
    state.iceRestart ||= iceRestart;
    if (state.busy) {
      state.again = true;
      return;
    }
    state.busy = true;
    state.again = false;
    const restart = state.iceRestart;
    state.iceRestart = false;
    let sdp = await this.subscriber.setLocal('offer', restart ? { iceRestart: true } : undefined);
    const midToTrackId = {};
    for (const forward of this.forwards) {
      forward.mid = forward.transceiver?.mid ?? null;
      if (forward.mid === null) continue;
      midToTrackId[forward.mid] = forward.track.info.sid;
      sdp = setSectionMsid(sdp, forward.mid, `${forward.owner.sid}|${forward.track.info.sid}`, forward.track.info.sid);
    }
    state.id += 1;
    this.send('offer', new SessionDescription({ type: 'offer', sdp, id: state.id, midToTrackId }));
  }

  async acceptSubscriberAnswer(answer) {
    if (!this.subscriber) return this.log(`answer from ${this.identity} without a subscriber connection`);
    const state = this.subscriberOffer;
    if (!state.busy || answer.id !== state.id) return this.log(`stale subscriber answer from ${this.identity}`);
    await this.subscriber.setRemote('answer', answer.sdp);
    state.busy = false;
    if (state.again) await this.negotiateSubscriber();
  }

  /** After a resume the subscriber connection restarts its ICE with a fresh offer. */
  restartSubscriber() {
    if (!this.subscriber?.hasRemoteDescription && !this.subscriberOffer.busy) return undefined;
    return this.enqueue(async () => {
      this.subscriberOffer.busy = false;
      await this.negotiateSubscriber({ iceRestart: true });
    });
  }

  // ---- leaving

  sendLeave(reason) {
    this.send('leave', new LeaveRequest({ canReconnect: false, reason, action: LeaveRequest_Action.DISCONNECT }));
  }

  dispose() {
    this.gone = true;
    for (const track of this.published.values()) track.stopListening();
    for (const forward of this.forwards) forward.relay.stop();
    this.publisher.close();
    this.subscriber?.close();
    const socket = this.socket;
    this.socket = null;
    socket?.close();
  }
}
