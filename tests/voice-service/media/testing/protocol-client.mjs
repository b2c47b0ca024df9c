// A small LiveKit-protocol client on werift that drives the media service the way the page's media
// client does: offer with join on "/rtc/v1", or two peer connections on "/rtc".
import { gzipSync } from 'node:zlib';
import WebSocket from 'ws';
import {
  AddTrackRequest,
  ClientInfo,
  ClientInfo_SDK,
  ConnectionSettings,
  JoinRequest,
  LeaveRequest,
  MuteTrackRequest,
  SessionDescription,
  SignalRequest,
  SignalResponse,
  SignalTarget,
  TrackSource,
  TrackType,
  TrickleRequest,
  UpdateParticipantMetadata,
  WrappedJoinRequest,
  WrappedJoinRequest_Compression,
} from '@livekit/protocol';
import { HostOnlyPeerConnection } from '../peer-connection.mjs';

const WAIT_MS = 10_000;

function encodeJoinRequest(request) {
  const wrapped = new WrappedJoinRequest({
    joinRequest: gzipSync(request.toBinary()),
    compression: WrappedJoinRequest_Compression.GZIP,
  });
  return Buffer.from(wrapped.toBinary()).toString('base64').replace(/\+/g, '-').replace(/\//g, '_');
}

function clientInfo() {
  return new ClientInfo({ sdk: ClientInfo_SDK.JS, version: '2.25.0', protocol: 16 });
}

/** One side of the client: a peer connection whose offers are answered by the service. */
class Negotiator {
  constructor(pc, sendOffer) {
    this.pc = pc;
    this.sendOffer = sendOffer;
    this.offerId = 0;
    this.waiting = null;
    this.again = false;
  }

  /** Applies a new local offer and returns it with a promise of its answer. */
  async begin(options) {
    let settle;
    const answered = new Promise((resolve) => (settle = resolve));
    this.waiting = { answered, settle };
    await this.pc.setLocalDescription(await this.pc.createOffer(options));
    this.offerId += 1;
    return { offer: new SessionDescription({ type: 'offer', sdp: this.pc.localDescription.sdp, id: this.offerId }), answered };
  }

  async offer(options) {
    if (this.waiting) {
      this.again = true;
      return this.waiting.answered;
    }
    const { offer, answered } = await this.begin(options);
    this.sendOffer(offer);
    return answered;
  }

  async answered(answer) {
    if (!this.waiting || answer.id !== this.offerId) return;
    await this.pc.setRemoteDescription({ type: 'answer', sdp: answer.sdp });
    const { settle } = this.waiting;
    this.waiting = null;
    settle();
    if (this.again) {
      this.again = false;
      await this.offer();
    }
  }
}

export class ProtocolClient {
  /** url: the service's ws base ("ws://127.0.0.1:port"); path: "v1" or "v0". */
  constructor({ url, token, path = 'v1' }) {
    this.url = url;
    this.token = token;
    this.path = path;
    this.messages = [];
    this.listeners = new Set();
    this.remoteTracks = new Map();
    this.midToTrackId = {};
    this.published = [];
    this.closed = null;
    this.publisher = this.makePeer(SignalTarget.PUBLISHER);
    this.subscriber = path === 'v0' ? this.makePeer(SignalTarget.SUBSCRIBER) : null;
    this.negotiator = new Negotiator(this.publisher, (offer) => this.request('offer', offer));
    this.publisher.createDataChannel('_reliable');
  }

  makePeer(target) {
    const pc = new HostOnlyPeerConnection();
    pc.onicecandidate = (event) => {
      if (!event.candidate) return;
      const init = { candidate: event.candidate.candidate, sdpMid: event.candidate.sdpMid, sdpMLineIndex: event.candidate.sdpMLineIndex };
      this.request('trickle', new TrickleRequest({ candidateInit: JSON.stringify(init), target }));
    };
    pc.ontrack = (event) => this.onTrack(event);
    return pc;
  }

  // ---- connecting

  async join({ autoOffer = true } = {}) {
    let query;
    if (this.path === 'v1') {
      for (let i = 0; i < 3; i += 1) this.publisher.addTransceiver('audio', { direction: 'recvonly' });
      const { offer } = await this.negotiator.begin();
      const request = new JoinRequest({
        clientInfo: clientInfo(),
        connectionSettings: new ConnectionSettings({ autoSubscribe: true }),
        publisherOffer: offer,
      });
      query = `join_request=${encodeJoinRequest(request)}`;
    } else {
      query = 'auto_subscribe=1&sdk=js&version=2.25.0&protocol=16';
    }
    const join = await this.open(`${query}&access_token=${encodeURIComponent(this.token)}`, 'join');
    this.joinResponse = join;
    this.sid = join.participant.sid;
    if (this.path === 'v0' && autoOffer) await this.negotiator.offer();
    return join;
  }

  /** Resumes after a dropped signalling socket, as the page client does: same sid, then an ICE restart. */
  async resume() {
    let query;
    if (this.path === 'v1') {
      const request = new JoinRequest({ clientInfo: clientInfo(), reconnect: true, participantSid: this.sid });
      query = `join_request=${encodeJoinRequest(request)}`;
    } else {
      query = `reconnect=1&sid=${this.sid}&auto_subscribe=1&protocol=16`;
    }
    const reply = await this.open(`${query}&access_token=${encodeURIComponent(this.token)}`, 'reconnect');
    await this.negotiator.offer({ iceRestart: true });
    return reply;
  }

  open(query, firstCase) {
    const rtcPath = this.path === 'v1' ? '/rtc/v1' : '/rtc';
    const ws = new WebSocket(`${this.url}${rtcPath}?${query}`);
    ws.binaryType = 'nodebuffer';
    this.ws = ws;
    this.closed = new Promise((resolve) => ws.once('close', (code) => resolve(code)));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${firstCase} response`)), WAIT_MS);
      ws.once('unexpected-response', (_req, res) => {
        clearTimeout(timer);
        reject(Object.assign(new Error(`upgrade refused with ${res.statusCode}`), { status: res.statusCode }));
      });
      ws.once('error', (error) => {
        clearTimeout(timer);
        reject(error);
      });
      ws.once('close', () => {
        clearTimeout(timer);
        reject(new Error(`signalling closed before the ${firstCase} response`));
      });
      ws.on('message', (data) => {
        const { message } = SignalResponse.fromBinary(new Uint8Array(data));
        if (message.case === firstCase) {
          clearTimeout(timer);
          resolve(message.value);
        }
        this.onMessage(message);
      });
    });
  }

  request(kind, value) {
    if (this.ws?.readyState === WebSocket.OPEN) {
      this.ws.send(new SignalRequest({ message: { case: kind, value } }).toBinary());
    }
  }

  // ---- messages from the service

  onMessage(message) {
    this.messages.push(message);
    switch (message.case) {
      case 'answer':
        if (Object.keys(message.value.midToTrackId).length > 0) Object.assign(this.midToTrackId, message.value.midToTrackId);
        this.untilClosed(this.negotiator.answered(message.value));
        break;
      case 'offer':
        this.untilClosed(this.answerSubscriber(message.value));
        break;
      case 'trickle': {
        const pc = message.value.target === SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
        pc.addIceCandidate(JSON.parse(message.value.candidateInit)).catch(() => {});
        break;
      }
      case 'mediaSectionsRequirement':
        for (let i = 0; i < message.value.numAudios; i += 1) this.publisher.addTransceiver('audio', { direction: 'recvonly' });
        this.untilClosed(this.negotiator.offer());
        break;
      default:
        break;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  /** Work that the client's own close may cut short; a failure before the close still surfaces. */
  untilClosed(work) {
    work.catch((error) => {
      if (!this.ended) throw error;
    });
  }

  async answerSubscriber(offer) {
    Object.assign(this.midToTrackId, offer.midToTrackId);
    await this.subscriber.setRemoteDescription({ type: 'offer', sdp: offer.sdp });
    await this.subscriber.setLocalDescription(await this.subscriber.createAnswer());
    this.request('answer', new SessionDescription({ type: 'answer', sdp: this.subscriber.localDescription.sdp, id: offer.id }));
  }

  onTrack(event) {
    const [participantSid, streamTrackId] = (event.streams[0]?.id ?? '').split('|');
    const trackSid = streamTrackId?.startsWith('TR_') ? streamTrackId : this.midToTrackId[event.transceiver?.mid];
    this.remoteTracks.set(trackSid, { participantSid, trackSid, track: event.track });
    for (const listener of [...this.listeners]) listener({ case: 'track', value: { participantSid, trackSid } });
  }

  /** Resolves with the first message (or received track, case "track") for which test(message) holds. */
  waitFor(test, timeoutMs = WAIT_MS) {
    const seen = this.messages.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error('the awaited signalling message did not come'));
      }, timeoutMs);
      const listener = (message) => {
        if (!test(message)) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        resolve(message);
      };
      this.listeners.add(listener);
    });
  }

  async trackFrom(participantSid, timeoutMs = WAIT_MS) {
    const known = [...this.remoteTracks.values()].find((t) => t.participantSid === participantSid);
    if (known) return known;
    await this.waitFor((m) => m.case === 'track' && m.value.participantSid === participantSid, timeoutMs);
    return [...this.remoteTracks.values()].find((t) => t.participantSid === participantSid);
  }

  // ---- requests of the client

  /** Publishes a microphone track: AddTrackRequest, then the media section in a new offer. */
  async publish(track, { muted = false } = {}) {
    const { sender } = this.publisher.addTransceiver(track, { direction: 'sendonly' });
    // The section's msid names the sender's track id; the service binds the publication by it.
    const cid = sender.trackId;
    this.request(
      'addTrack',
      new AddTrackRequest({ cid, name: 'microphone', type: TrackType.AUDIO, source: TrackSource.MICROPHONE, muted }),
    );
    const published = await this.waitFor((m) => m.case === 'trackPublished' && m.value.cid === cid);
    await this.negotiator.offer();
    this.published.push({ sid: published.value.track.sid, sender });
    return published.value.track.sid;
  }

  async unpublish(trackSid) {
    const entry = this.published.find((p) => p.sid === trackSid);
    this.publisher.removeTrack(entry.sender);
    await this.negotiator.offer();
  }

  mute(trackSid, muted) {
    this.request('mute', new MuteTrackRequest({ sid: trackSid, muted }));
  }

  setMetadata(metadata, requestId = 1) {
    this.request('updateMetadata', new UpdateParticipantMetadata({ metadata, requestId }));
  }

  leave() {
    this.request('leave', new LeaveRequest({}));
  }

  close() {
    this.ended = true;
    this.ws?.terminate();
    return Promise.all([this.publisher.close(), this.subscriber?.close()]);
  }
}
