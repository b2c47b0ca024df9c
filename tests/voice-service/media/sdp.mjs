// SDP and ICE helpers of the media service: pure functions over SDP text.

// Media tests run in a private network namespace; only its loopback and its own test network carry media.
const ALLOWED_ADDRESS = /^(127\.0\.0\.1|198\.18\.0\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d))$/;

/** The connection address of a candidate line ("candidate:…" with or without "a="), or null. */
export function candidateAddress(candidate) {
  if (typeof candidate !== 'string') return null;
  const fields = candidate.replace(/^a=/, '').trim().split(/\s+/);
  if (!fields[0]?.startsWith('candidate:') || fields.length < 8) return null;
  return fields[4];
}

export function isAllowedCandidate(candidate) {
  const address = candidateAddress(candidate);
  return address !== null && ALLOWED_ADDRESS.test(address);
}

/** Removes every "a=candidate" line whose address is outside the allowed networks. */
export function stripDisallowedCandidates(sdp) {
  return sdp
    .split('\r\n')
    .filter((line) => !line.startsWith('a=candidate:') || isAllowedCandidate(line))
    .join('\r\n');
}

function splitSections(sdp) {
  return sdp.split(/\r\n(?=m=)/);
}

function sectionMid(section) {
  const match = /\r\na=mid:(\S+)/.exec(`\r\n${section}`);
  return match ? match[1] : null;
}

/**
 * Names the stream and track of the media section with the given mid. The client reads a remote track's
 * owner and publication from the stream id "participantSid|trackSid".
 */
export function setSectionMsid(sdp, mid, streamId, trackId) {
  return splitSections(sdp)
    .map((section) => {
      if (!section.startsWith('m=') || sectionMid(section) !== mid) return section;
      return section
        .replace(/^a=msid:\S+ \S+$/gm, `a=msid:${streamId} ${trackId}`)
        .replace(/^(a=ssrc:\d+ msid:)\S+ \S+$/gm, `$1${streamId} ${trackId}`);
    })
    .join('\r\n');
}

const DIRECTIONS = ['sendrecv', 'sendonly', 'recvonly', 'inactive'];

/**
 * Every media section of the given kind as the SDP's author sees it: its mid, the msid track id, the
 * direction and whether the section is rejected (port 0).
 */
export function mediaSections(sdp, kind) {
  return splitSections(sdp)
    .filter((section) => section.startsWith(`m=${kind} `))
    .map((section) => {
      const lines = section.split('\r\n');
      return {
        mid: sectionMid(section),
        trackId: /^a=msid:\S+ (\S+)$/m.exec(section)?.[1] ?? null,
        direction: DIRECTIONS.find((d) => lines.includes(`a=${d}`)) ?? 'sendrecv',
        rejected: /^m=\S+ 0 /.test(lines[0]),
      };
    });
}

const isRejected = (section) => /^m=\S+ 0 /.test(section);

/**
 * Keeps the inactive sections of an answer open and bundled where the offer did not reject them. werift
 * answers an inactive section with port 0 and leaves it out of the bundle; a browser reads that as a
 * rejected section, and when it is the first one the browser moves the bundle to another transport.
 */
export function keepInactiveSectionsOpen(answer, offer) {
  const offered = new Map(splitSections(offer).slice(1).map((s) => [sectionMid(s), isRejected(s)]));
  const [session, ...sections] = splitSections(answer);
  const open = sections.map((section) => {
    const mid = sectionMid(section);
    const reopen = isRejected(section) && section.split('\r\n').includes('a=inactive') && offered.get(mid) === false;
    return reopen ? section.replace(/^(m=\S+) 0 /, '$1 9 ') : section;
  });
  const bundled = open.filter((s) => !isRejected(s)).map(sectionMid).filter((mid) => mid !== null);
  const header = session.replace(/^a=group:BUNDLE .*$/m, `a=group:BUNDLE ${bundled.join(' ')}`);
  return [header, ...open].join('\r\n');
}
