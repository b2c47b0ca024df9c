// One server-side peer connection of a participant, with the service's candidate rules on both directions.
import { HostOnlyPeerConnection } from './peer-connection.mjs';
import { isAllowedCandidate, stripDisallowedCandidates } from './sdp.mjs';

export class PeerTransport {
  /** onCandidate(init) receives each allowed local candidate; onFailed() fires when the connection fails. */
  constructor({ onCandidate, onFailed }) {
    this.pc = new HostOnlyPeerConnection();
    this.pendingCandidates = [];
    this.closed = false;
    this.pc.onicecandidate = (event) => {
      if (event.candidate && isAllowedCandidate(event.candidate.candidate)) {
        onCandidate({
          candidate: event.candidate.candidate,
          sdpMid: event.candidate.sdpMid,
          sdpMLineIndex: event.candidate.sdpMLineIndex,
        });
      }
    };
    this.pc.connectionStateChange.subscribe((state) => {
      if (!this.closed && state === 'failed') onFailed();
    });
  }

  get hasRemoteDescription() {
    return Boolean(this.pc.remoteDescription);
  }

  /** Adds a remote candidate once the remote description is set; candidates of other networks are dropped. */
  async addRemoteCandidate(init) {
    if (this.closed || !isAllowedCandidate(init?.candidate)) return;
    if (!this.hasRemoteDescription) {
      this.pendingCandidates.push(init);
      return;
    }
    await this.pc.addIceCandidate(init);
  }

  async setRemote(type, sdp) {
    await this.pc.setRemoteDescription({ type, sdp: stripDisallowedCandidates(sdp) });
    const pending = this.pendingCandidates.splice(0);
    for (const init of pending) await this.pc.addIceCandidate(init);
  }

  /** Creates and applies the local description; returns its text as it may be sent. */
  async setLocal(kind, options) {
    const description = kind === 'offer' ? await this.pc.createOffer(options) : await this.pc.createAnswer();
    await this.pc.setLocalDescription(description);
    return stripDisallowedCandidates(this.pc.localDescription.sdp);
  }

  transceiverByMid(mid) {
    return this.pc.getTransceivers().find((t) => t.mid === mid);
  }

  close() {
    if (this.closed) return Promise.resolve();
    this.closed = true;
    return this.pc.close();
  }
}
