import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  candidateAddress,
  isAllowedCandidate,
  keepInactiveSectionsOpen,
  mediaSections,
  setSectionMsid,
  stripDisallowedCandidates,
} from './sdp.mjs';

const candidate = (address) => `candidate:1510613869 1 udp 2122194687 ${address} 52661 typ host generation 0`;

test('candidates are allowed only on loopback 127.0.0.1 and the test network 198.18.0.0/24', () => {
  const rows = [
    { name: 'loopback', line: candidate('127.0.0.1'), allowed: true },
    { name: 'test network host', line: candidate('198.18.0.1'), allowed: true },
    { name: 'test network top', line: candidate('198.18.0.255'), allowed: true },
    { name: 'with a= prefix', line: `a=${candidate('198.18.0.7')}`, allowed: true },
    { name: 'other loopback address', line: candidate('127.0.0.2'), allowed: false },
    { name: 'ipv6 loopback', line: candidate('::1'), allowed: false },
    { name: 'neighbouring network', line: candidate('198.18.1.1'), allowed: false },
    { name: 'prefix look-alike', line: candidate('198.18.0.10.5'), allowed: false },
    { name: 'out-of-range octet', line: candidate('198.18.0.256'), allowed: false },
    { name: 'private network', line: candidate('192.168.1.20'), allowed: false },
    { name: 'mdns name', line: candidate('5b1e2f3a-1111-4c4c-9d9d-000000000000.local'), allowed: false },
    { name: 'empty text', line: '', allowed: false },
    { name: 'not text', line: undefined, allowed: false },
    { name: 'truncated line', line: 'candidate:1 1 udp 1 127.0.0.1', allowed: false },
  ];
  for (const row of rows) assert.equal(isAllowedCandidate(row.line), row.allowed, row.name);
  assert.equal(candidateAddress(candidate('198.18.0.1')), '198.18.0.1');
});

const offer = [
  'v=0',
  'o=- 1 2 IN IP4 127.0.0.1',
  's=-',
  't=0 0',
  'a=group:BUNDLE 0 1 2',
  'm=audio 9 UDP/TLS/RTP/SAVPF 111',
  'c=IN IP4 0.0.0.0',
  'a=mid:0',
  'a=sendonly',
  'a=msid:stream-a track-a',
  'a=ssrc:11 msid:stream-a track-a',
  `a=${candidate('127.0.0.1')}`,
  `a=${candidate('10.0.0.5')}`,
  'm=audio 9 UDP/TLS/RTP/SAVPF 111',
  'c=IN IP4 0.0.0.0',
  'a=mid:1',
  'a=recvonly',
  'm=audio 0 UDP/TLS/RTP/SAVPF 111',
  'a=mid:2',
  'a=inactive',
  'a=msid:stream-c track-c',
  '',
].join('\r\n');

test('media sections give mid, msid track, direction and rejection', () => {
  assert.deepEqual(mediaSections(offer, 'audio'), [
    { mid: '0', trackId: 'track-a', direction: 'sendonly', rejected: false },
    { mid: '1', trackId: null, direction: 'recvonly', rejected: false },
    { mid: '2', trackId: 'track-c', direction: 'inactive', rejected: true },
  ]);
  assert.deepEqual(mediaSections(offer, 'video'), []);
});

test('candidates of other networks are stripped from SDP, the rest is kept byte for byte', () => {
  const stripped = stripDisallowedCandidates(offer);
  assert.ok(stripped.includes(candidate('127.0.0.1')));
  assert.ok(!stripped.includes('10.0.0.5'));
  assert.equal(stripped, offer.replace(`a=${candidate('10.0.0.5')}\r\n`, ''));
});

test('msid of one section is renamed to "participantSid|trackSid", other sections untouched', () => {
  const renamed = setSectionMsid(offer, '0', 'PA_1|TR_1', 'TR_1');
  const sections = renamed.split(/\r\n(?=m=)/);
  assert.match(sections[1], /\r\na=msid:PA_1\|TR_1 TR_1\r\n/);
  assert.match(sections[1], /\r\na=ssrc:11 msid:PA_1\|TR_1 TR_1\r\n/);
  assert.ok(!sections[1].includes('stream-a'));
  assert.match(sections[3], /a=msid:stream-c track-c/);
  assert.equal(setSectionMsid(offer, '9', 'PA_1|TR_1', 'TR_1'), offer);
});

test('inactive sections of an answer stay open and bundled unless the offer rejected them', () => {
  const answer = [
    'v=0',
    'o=- 3 4 IN IP4 0.0.0.0',
    's=-',
    't=0 0',
    'a=group:BUNDLE 0',
    'm=audio 9 UDP/TLS/RTP/SAVPF 111',
    'a=recvonly',
    'a=mid:0',
    'm=audio 0 UDP/TLS/RTP/SAVPF 111',
    'a=inactive',
    'a=mid:1',
    'm=audio 0 UDP/TLS/RTP/SAVPF 111',
    'a=inactive',
    'a=mid:2',
    '',
  ].join('\r\n');
  const rows = [
    { name: 'a section the offer kept open is reopened', mid: '1', port: '9' },
    { name: 'a section the offer rejected stays rejected', mid: '2', port: '0' },
    { name: 'an active section is untouched', mid: '0', port: '9' },
  ];
  const kept = keepInactiveSectionsOpen(answer, offer);
  const sections = kept.split(/\r\n(?=m=)/);
  for (const row of rows) {
    const section = sections.find((s) => s.includes(`\r\na=mid:${row.mid}`));
    assert.match(section, new RegExp(`^m=audio ${row.port} `), row.name);
  }
  assert.match(sections[0], /\r\na=group:BUNDLE 0 1$/);
  assert.equal(keepInactiveSectionsOpen(kept, offer), kept);
});
