// A media room: its participants, the updates they see of each other and the forwarding of every
// microphone to everyone else.
import {
  DisconnectReason,
  ParticipantInfo_State,
  ParticipantUpdate,
  Room as RoomInfo,
  SignalRequest,
  SpeakerInfo,
  SpeakersChanged,
} from '@livekit/protocol';
import { newSid } from './participant.mjs';

// How long a participant whose signalling socket dropped is kept for a resume.
export const RESUME_WINDOW_MS = 15_000;

export class Room {
  constructor({ name, log, onEmpty, resumeWindowMs = RESUME_WINDOW_MS }) {
    this.name = name;
    this.sid = newSid('RM_');
    this.createdAt = Date.now();
    this.log = log;
    this.onEmpty = onEmpty;
    this.resumeWindowMs = resumeWindowMs;
    this.participants = new Map();
    this.resumeTimers = new Map();
  }

  info() {
    return new RoomInfo({
      sid: this.sid,
      name: this.name,
      numParticipants: this.participants.size,
      creationTime: BigInt(Math.floor(this.createdAt / 1000)),
    });
  }

  others(participant) {
    return [...this.participants.values()].filter((p) => p !== participant);
  }

  findBySid(sid) {
    return this.participants.get(sid);
  }

  findByIdentity(identity) {
    return [...this.participants.values()].filter((p) => p.identity === identity);
  }

  /**
   * Adds a participant: an earlier session of the same identity is ended, the others learn of the new
   * one, and it receives what they publish.
   */
  add(participant) {
    const twins = this.findByIdentity(participant.identity);
    this.participants.set(participant.sid, participant);
    for (const twin of twins) {
      twin.sendLeave(DisconnectReason.DUPLICATE_IDENTITY);
      this.remove(twin, DisconnectReason.DUPLICATE_IDENTITY);
    }
    this.broadcastInfo(participant, { except: participant });
    const speaking = this.others(participant).filter((p) => p.speaking);
    if (speaking.length > 0) {
      const speakers = speaking.map((p) => new SpeakerInfo({ sid: p.sid, level: p.speakingLevel, active: true }));
      participant.send('speakersChanged', new SpeakersChanged({ speakers }));
    }
    for (const owner of this.others(participant)) {
      for (const track of owner.published.values()) participant.forward(owner, track);
    }
  }

  onSignal(participant, data) {
    let request;
    try {
      request = SignalRequest.fromBinary(new Uint8Array(data));
    } catch {
      this.log(`unreadable signalling message from ${participant.identity}`);
      return;
    }
    participant.enqueue(() => participant.handle(request));
  }

  onSocketLost(participant) {
    if (participant.gone) return;
    this.log(`signalling of ${participant.identity} lost; kept ${this.resumeWindowMs} ms for a resume`);
    const timer = setTimeout(() => this.remove(participant, DisconnectReason.SIGNAL_CLOSE), this.resumeWindowMs);
    this.resumeTimers.set(participant.sid, timer);
  }

  resumed(participant) {
    clearTimeout(this.resumeTimers.get(participant.sid));
    this.resumeTimers.delete(participant.sid);
  }

  remove(participant, reason) {
    if (participant.gone || this.participants.get(participant.sid) !== participant) return;
    this.resumed(participant);
    this.participants.delete(participant.sid);
    const gone = participant.info(ParticipantInfo_State.DISCONNECTED);
    gone.disconnectReason = reason;
    participant.dispose();
    this.log(`${participant.identity} left room ${this.name} (${DisconnectReason[reason] ?? reason})`);
    for (const other of this.participants.values()) {
      other.send('update', new ParticipantUpdate({ participants: [gone] }));
      for (const track of participant.published.values()) other.stopForward(track);
    }
    if (this.participants.size === 0) this.onEmpty(this);
  }

  /** Ends the room for everyone: each participant is told it was deleted and may not come back. */
  close(reason = DisconnectReason.ROOM_DELETED) {
    const everyone = [...this.participants.values()];
    for (const participant of everyone) participant.sendLeave(reason);
    for (const participant of everyone) this.remove(participant, reason);
    return everyone.length;
  }

  broadcastInfo(participant, { except } = {}) {
    const update = new ParticipantUpdate({ participants: [participant.info()] });
    for (const other of this.participants.values()) if (other !== except) other.send('update', update);
  }

  broadcastSpeaker(participant, active, level) {
    if (participant.gone) return;
    const message = new SpeakersChanged({ speakers: [new SpeakerInfo({ sid: participant.sid, level, active })] });
    for (const other of this.participants.values()) other.send('speakersChanged', message);
  }

  onPublished(owner, track) {
    this.log(`${owner.identity} publishes ${track.info.sid} in room ${this.name}`);
    this.broadcastInfo(owner);
    for (const other of this.others(owner)) other.forward(owner, track);
  }

  onUnpublished(owner, track) {
    this.log(`${owner.identity} unpublished ${track.info.sid}`);
    this.broadcastInfo(owner);
    for (const other of this.others(owner)) other.stopForward(track);
  }
}
