// The peer connection every party of the media tests uses: Opus only, one bundle, host candidates only.
import { RTCPeerConnection } from 'werift';
import { opusCodecs } from './opus.mjs';

export class HostOnlyPeerConnection extends RTCPeerConnection {
  constructor() {
    super({ iceServers: [], codecs: opusCodecs(), bundlePolicy: 'max-bundle' });
  }

  // Gathering starts here. With no STUN server configured werift still asks a public one, and in a
  // network with no way out each gathering waits out its five-second timeout. After an ICE restart it
  // keeps its sockets but forgets their candidates, so the far side would get none: they are announced
  // again under the new credentials.
  async setLocalDescription(description) {
    for (const { connection } of this.iceTransports) connection.stunServer = undefined;
    const applied = await super.setLocalDescription(description);
    for (const { connection } of this.iceTransports) {
      if (connection.localCandidates.length > 0) continue;
      for (const { localCandidate } of connection.protocols) if (localCandidate) connection.appendLocalCandidate(localCandidate);
    }
    return applied;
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
