// The peer connection every party of the media tests uses: Opus only, one bundle, host candidates only,
// loopback among them (werift leaves it out, and some suites run where loopback is the only network).
import { RTCPeerConnection } from 'werift';
import { opusCodecs } from './opus.mjs';

export class HostOnlyPeerConnection extends RTCPeerConnection {
  constructor() {
    super({ iceServers: [], codecs: opusCodecs(), bundlePolicy: 'max-bundle', iceAdditionalHostAddresses: ['127.0.0.1'] });
  }

  // With no STUN server configured werift still asks a public one, and in a network with no way out
  // each gathering waits out its five-second timeout; gathering starts here.
  async setLocalDescription(description) {
    for (const { connection } of this.iceTransports) connection.stunServer = undefined;
    const applied = await super.setLocalDescription(description);
    if (applied.type === 'answer') this.checkRestartedTransports();
    return applied;
  }

  // An ICE restart keeps werift's sockets but forgets their candidates, so neither side would have any
  // to check. They are put back under the new credentials before the description that carries them is
  // written: the offerer's restart happens in createOffer, the answerer's in setRemoteDescription.
  async createOffer(options) {
    if (!options?.iceRestart) return super.createOffer(options);
    await super.createOffer(options);
    this.restoreCandidates();
    return super.createOffer();
  }

  async setRemoteDescription(description) {
    await super.setRemoteDescription(description);
    this.restoreCandidates();
    if (description.type === 'answer') this.checkRestartedTransports();
  }

  // werift starts no connectivity checks on a transport whose DTLS is still up, so after a restart
  // nothing would be sent until these start; once both descriptions are applied they can.
  checkRestartedTransports() {
    for (const dtls of this.dtlsTransports) {
      const ice = dtls.iceTransport;
      if (dtls.state !== 'connected' || ice.connection.nominated || !ice.connection.remoteUsername) continue;
      ice.start().catch(() => ice.setState('failed'));
    }
  }

  restoreCandidates() {
    for (const { connection } of this.iceTransports) {
      if (connection.localCandidates.length > 0) continue;
      for (const { localCandidate } of connection.protocols) if (localCandidate) connection.appendLocalCandidate(localCandidate);
    }
  }

  // werift puts a new transceiver in the place of one whose section was negotiated inactive, and that
  // section's mid is then lost to the next offer or answer; a browser keeps the old section and adds one.
  addTransceiver(trackOrKind, init) {
    const transceivers = this.getTransceivers();
    const before = [...transceivers];
    const added = super.addTransceiver(trackOrKind, init);
    const displaced = before.find((t) => !transceivers.includes(t));
    if (displaced) {
      transceivers.splice(0, transceivers.length, ...before, added);
      displaced.setCurrentDirection('inactive');
      added.mLineIndex = undefined;
    }
    return added;
  }
}
