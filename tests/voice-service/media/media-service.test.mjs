// The media side driven by protocol clients on werift. Run inside run-in-netns.sh.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test as nodeTest } from 'node:test';
import http from 'node:http';
import {
  AddTrackRequest,
  DisconnectReason,
  LeaveRequest_Action,
  ParticipantInfo_State,
  RequestResponse_Reason,
  TrackType,
} from '@livekit/protocol';
import { ProtocolClient } from './testing/protocol-client.mjs';
import { startMediaFixture } from './testing/service-fixture.mjs';
import { createToneTrack, listen } from './testing/tone.mjs';

const RESUME_WINDOW_MS = 1_500;
// A generous limit, so that a test waiting on something that never comes fails instead of hanging.
const TEST_LIMIT_MS = 60_000;
const test = (name, fn) => nodeTest(name, { timeout: TEST_LIMIT_MS }, fn);
let fixture;
let roomCount = 0;
const cleanups = [];

before(async () => {
  fixture = await startMediaFixture({ resumeWindowMs: RESUME_WINDOW_MS });
});

afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
});

after(() => fixture.stop());

function freshRoom() {
  roomCount += 1;
  return `room-${roomCount}`;
}

async function joined(room, identity, path = 'v1') {
  const client = new ProtocolClient({ url: fixture.wsUrl, token: fixture.tokens.issue({ room, identity }), path });
  cleanups.push(() => client.close());
  await client.join();
  return client;
}

async function talking(client, hz) {
  const tone = createToneTrack(hz);
  cleanups.push(() => tone.stop());
  const trackSid = await client.publish(tone.track);
  return { tone, trackSid };
}

function assertHears(measured, hz, who) {
  assert.ok(Math.abs(measured.hz - hz) / hz < 0.02, `${who} hears ${measured.hz.toFixed(1)} Hz, expected ${hz} Hz`);
  assert.ok(measured.dbfs > -60, `${who} hears the tone at ${measured.dbfs.toFixed(1)} dBFS`);
}

const updateAbout = (sid, test) => (m) => m.case === 'update' && m.value.participants.some((p) => p.sid === sid && test(p));

describe('two participants hear each other', () => {
  const rows = [
    { name: 'both on /rtc/v1 (one peer connection)', paths: ['v1', 'v1'] },
    { name: 'both on /rtc (two peer connections)', paths: ['v0', 'v0'] },
    { name: 'one on each path', paths: ['v1', 'v0'] },
  ];
  for (const row of rows) {
    test(row.name, async () => {
      const room = freshRoom();
      const host = await joined(room, 'host', row.paths[0]);
      const guest = await joined(room, 'guest', row.paths[1]);
      const hostMic = await talking(host, 440);
      const guestMic = await talking(guest, 660);

      const atHost = await host.trackFrom(guest.sid);
      const atGuest = await guest.trackFrom(host.sid);
      assert.equal(atHost.trackSid, guestMic.trackSid, 'the host maps the track to the guest publication');
      assert.equal(atGuest.trackSid, hostMic.trackSid, 'the guest maps the track to the host publication');
      assertHears(await listen(atHost.track), 660, 'the host');
      assertHears(await listen(atGuest.track), 440, 'the guest');
    });
  }

  test('a late joiner receives what was published before it came', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    await talking(host, 440);
    await host.waitFor((m) => m.case === 'speakersChanged' && m.value.speakers.some((s) => s.sid === host.sid && s.active));
    const guest = await joined(room, 'guest');
    await guest.waitFor((m) => m.case === 'speakersChanged' && m.value.speakers.some((s) => s.sid === host.sid && s.active));
    assert.deepEqual(
      guest.joinResponse.otherParticipants.map((p) => [p.identity, p.tracks.length]),
      [['host', 1]],
    );
    assertHears(await listen((await guest.trackFrom(host.sid)).track), 440, 'the late guest');
  });

  test('on /rtc/v1 the answer names the forwarded track by mid and the stream by "participantSid|trackSid"', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest');
    const { trackSid } = await talking(guest, 660);
    await host.trackFrom(guest.sid);
    const answer = host.messages.findLast((m) => m.case === 'answer' && Object.keys(m.value.midToTrackId).length > 0);
    const [mid] = Object.entries(answer.value.midToTrackId).find(([, sid]) => sid === trackSid);
    const section = answer.value.sdp.split(/\r\n(?=m=)/).find((s) => s.includes(`\r\na=mid:${mid}\r\n`));
    assert.match(section, new RegExp(`a=msid:${guest.sid}\\|${trackSid} ${trackSid}`));
    assert.match(section, /\r\na=sendonly/);
    assert.ok(host.messages.some((m) => m.case === 'mediaSectionsRequirement' && m.value.numAudios === 1));
  });
});

describe('validate path and admission', () => {
  const rows = [
    { name: 'v1, known token', path: '/rtc/v1', token: 'known', v1: true, status: 200 },
    { name: 'v1, unknown token', path: '/rtc/v1', token: 'unknown', v1: true, status: 401 },
    { name: 'v1, no token', path: '/rtc/v1', token: null, v1: true, status: 401 },
    { name: 'v1 while v1 is off', path: '/rtc/v1', token: 'known', v1: false, status: 404 },
    { name: 'fallback while v1 is off', path: '/rtc', token: 'known', v1: false, status: 200 },
    { name: 'fallback, unknown token', path: '/rtc', token: 'unknown', v1: true, status: 401 },
  ];

  for (const row of rows) {
    test(row.name, async () => {
      fixture.media.controls.setV1Enabled(row.v1);
      try {
        const token = row.token === 'known' ? fixture.tokens.issue({ room: freshRoom(), identity: 'host' }) : row.token;
        const query = token === null ? '' : `?access_token=${encodeURIComponent(token)}`;
        const reply = await fetch(`${fixture.httpUrl}${row.path}/validate${query}`);
        assert.equal(reply.status, row.status);
        assert.equal(reply.headers.get('access-control-allow-origin'), '*');
        assert.equal(reply.headers.get('connection'), 'close');

        const client = new ProtocolClient({ url: fixture.wsUrl, token: token ?? '', path: row.path === '/rtc' ? 'v0' : 'v1' });
        cleanups.push(() => client.close());
        if (row.status === 200) {
          assert.equal((await client.join()).participant.identity, 'host');
        } else {
          await assert.rejects(client.join(), (error) => error.status === row.status);
        }
      } finally {
        fixture.media.controls.setV1Enabled(true);
      }
    });
  }

  test('a join request that cannot be read is refused with 400', async () => {
    const token = fixture.tokens.issue({ room: freshRoom(), identity: 'host' });
    const status = await new Promise((resolve, reject) => {
      const request = http.get(`${fixture.httpUrl}/rtc/v1?access_token=${token}&join_request=not-a-request!`, {
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' },
      });
      request.on('response', (res) => resolve(res.statusCode));
      request.on('upgrade', () => reject(new Error('upgraded')));
      request.on('error', reject);
    });
    assert.equal(status, 400);
  });

  test('requests received are recorded without their tokens, and tokens never reach the log', async () => {
    const token = fixture.tokens.issue({ room: freshRoom(), identity: 'host' });
    const start = fixture.media.controls.requests().length;
    await fetch(`${fixture.httpUrl}/rtc/v1/validate?access_token=${token}`);
    await joined(fixture.tokens.resolve(token).room, 'guest');
    const recorded = fixture.media.controls.requests().slice(start);
    assert.deepEqual(
      recorded.map((r) => [r.method, r.path, r.outcome]),
      [
        ['GET', '/rtc/v1/validate', 200],
        ['GET', '/rtc/v1', 'joined'],
      ],
    );
    const everything = JSON.stringify(fixture.media.controls.requests()) + fixture.logLines.join('\n');
    assert.ok(!everything.includes(token), 'a token appears in the records or the log');
  });
});

describe('signalling', () => {
  test('participant updates: join, metadata round trip, leave by the client', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest');
    await host.waitFor(updateAbout(guest.sid, (p) => p.identity === 'guest' && p.state === ParticipantInfo_State.ACTIVE));

    const profile = JSON.stringify({ name: 'Лера', age: 21 });
    guest.setMetadata(profile, 7);
    await host.waitFor(updateAbout(guest.sid, (p) => p.metadata === profile));
    await guest.waitFor(updateAbout(guest.sid, (p) => p.metadata === profile));
    const response = await guest.waitFor((m) => m.case === 'requestResponse');
    assert.equal(response.value.requestId, 7);
    assert.equal(response.value.reason, RequestResponse_Reason.OK);

    guest.leave();
    const gone = await host.waitFor(updateAbout(guest.sid, (p) => p.state === ParticipantInfo_State.DISCONNECTED));
    assert.equal(gone.value.participants[0].disconnectReason, DisconnectReason.CLIENT_INITIATED);
    await guest.closed;
    assert.deepEqual(
      fixture.media.controls.rooms().find((r) => r.name === room).participants.map((p) => p.identity),
      ['host'],
    );
  });

  test('ping and ping request are answered', async () => {
    const host = await joined(freshRoom(), 'host');
    host.request('ping', 1234n);
    host.request('pingReq', { timestamp: 5678n, rtt: 0n });
    await host.waitFor((m) => m.case === 'pong');
    const reply = await host.waitFor((m) => m.case === 'pongResp');
    assert.equal(reply.value.lastPingTimestamp, 5678n);
  });

  test('speaker updates follow the tone and end at once on mute', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest');
    const { trackSid } = await talking(guest, 660);
    const speaking = (active) => (m) =>
      m.case === 'speakersChanged' && m.value.speakers.some((s) => s.sid === guest.sid && s.active === active);
    await host.waitFor(speaking(true));
    await guest.waitFor(speaking(true));
    const mutedAt = Date.now();
    guest.mute(trackSid, true);
    await host.waitFor(speaking(false));
    assert.ok(Date.now() - mutedAt < 500, 'speaking ended more than 0.5 s after the mute');
    await host.waitFor(updateAbout(guest.sid, (p) => p.tracks.some((t) => t.sid === trackSid && t.muted)));
  });

  test('only audio tracks are accepted', async () => {
    const host = await joined(freshRoom(), 'host');
    host.request('addTrack', new AddTrackRequest({ cid: 'camera', type: TrackType.VIDEO }));
    const refusal = await host.waitFor((m) => m.case === 'requestResponse');
    assert.equal(refusal.value.reason, RequestResponse_Reason.UNSUPPORTED_TYPE);
    assert.ok(!host.messages.some((m) => m.case === 'trackPublished'));
  });

  test('the service offers candidates only on loopback and the test network', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host', 'v0');
    await joined(room, 'guest', 'v0');
    await talking(host, 440);
    const addresses = host.messages
      .filter((m) => m.case === 'trickle')
      .map((m) => JSON.parse(m.value.candidateInit).candidate.split(' ')[4]);
    assert.ok(addresses.length > 0, 'no candidate came');
    for (const address of addresses) assert.match(address, /^(127\.0\.0\.1|198\.18\.0\.\d{1,3})$/);
  });

  test('a second join of the same identity replaces the first', async () => {
    const room = freshRoom();
    const first = await joined(room, 'host');
    const second = await joined(room, 'host');
    const leave = await first.waitFor((m) => m.case === 'leave');
    assert.equal(leave.value.reason, DisconnectReason.DUPLICATE_IDENTITY);
    await first.closed;
    const [only] = fixture.media.controls.rooms().find((r) => r.name === room).participants;
    assert.equal(only.sid, second.sid);
  });

  test('unpublishing removes the track; quick toggles leave one published track', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest');
    let last;
    for (let i = 0; i < 5; i += 1) {
      if (last) await guest.unpublish(last.trackSid);
      last = await talking(guest, 660);
    }
    await host.waitFor(updateAbout(guest.sid, (p) => p.tracks.length === 1 && p.tracks[0].sid === last.trackSid));
    const [snapshot] = fixture.media.controls.rooms().find((r) => r.name === room).participants.filter((p) => p.identity === 'guest');
    assert.deepEqual(snapshot.tracks.map((t) => t.sid), [last.trackSid]);
    const atHost = await host.waitFor((m) => m.case === 'track' && m.value.trackSid === last.trackSid);
    assertHears(await listen(host.remoteTracks.get(atHost.value.trackSid).track), 660, 'the host');
  });
});

describe('controls', () => {
  for (const path of ['v1', 'v0']) {
    test(`a dropped socket resumes and the sound goes on (${path})`, async () => {
      const room = freshRoom();
      const host = await joined(room, 'host', path);
      const guest = await joined(room, 'guest', path);
      await talking(guest, 660);
      await host.trackFrom(guest.sid);

      assert.equal(fixture.media.controls.dropSocket('host', room), 1);
      await host.closed;
      assert.ok(!host.messages.some((m) => m.case === 'leave'), 'a dropped socket sends no leave');
      const snapshot = fixture.media.controls.rooms().find((r) => r.name === room);
      assert.equal(snapshot.participants.find((p) => p.identity === 'host').connected, false);

      await host.resume();
      const heard = await listen((await host.trackFrom(guest.sid)).track);
      assertHears(heard, 660, 'the resumed host');
      assert.equal(fixture.media.controls.requests().at(-1).outcome, 'resumed');
      assert.ok(!guest.messages.some(updateAbout(host.sid, (p) => p.state === ParticipantInfo_State.DISCONNECTED)));
    });
  }

  test('a dropped socket that never resumes leaves the room after the resume window', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest');
    fixture.media.controls.dropSocket('guest', room);
    await guest.closed;
    const gone = await host.waitFor(
      updateAbout(guest.sid, (p) => p.state === ParticipantInfo_State.DISCONNECTED),
      RESUME_WINDOW_MS + 5_000,
    );
    assert.equal(gone.value.participants[0].disconnectReason, DisconnectReason.SIGNAL_CLOSE);
  });

  test('resuming an unknown session asks for a full reconnect', async () => {
    const host = await joined(freshRoom(), 'host');
    host.sid = 'PA_unknown';
    host.ws.terminate();
    await assert.rejects(host.resume());
    const leave = host.messages.findLast((m) => m.case === 'leave');
    assert.equal(leave.value.action, LeaveRequest_Action.RECONNECT);
  });

  test('closing a room tells everyone it was deleted and ends it', async () => {
    const room = freshRoom();
    const host = await joined(room, 'host');
    const guest = await joined(room, 'guest', 'v0');
    assert.equal(fixture.media.controls.closeRoom(room), 2);
    for (const client of [host, guest]) {
      const leave = await client.waitFor((m) => m.case === 'leave');
      assert.equal(leave.value.reason, DisconnectReason.ROOM_DELETED);
      assert.equal(leave.value.action, LeaveRequest_Action.DISCONNECT);
      assert.equal(leave.value.canReconnect, false);
      await client.closed;
    }
    assert.ok(!fixture.media.controls.rooms().some((r) => r.name === room));
    assert.equal(fixture.media.controls.closeRoom(room), 0);
  });
});
