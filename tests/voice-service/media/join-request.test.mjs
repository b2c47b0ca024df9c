import assert from 'node:assert/strict';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { JoinRequest, SessionDescription, WrappedJoinRequest, WrappedJoinRequest_Compression } from '@livekit/protocol';
import { decodeJoinRequest } from './join-request.mjs';

const request = new JoinRequest({
  metadata: '{"name":"Лера"}',
  reconnect: true,
  participantSid: 'PA_abc',
  publisherOffer: new SessionDescription({ type: 'offer', sdp: 'v=0\r\n', id: 3 }),
});

function wrap(bytes, compression) {
  const wrapped = new WrappedJoinRequest({ joinRequest: bytes, compression }).toBinary();
  return Buffer.from(wrapped).toString('base64').replace(/\+/g, '-').replace(/\//g, '_');
}

test('a join request reads back gzip-compressed or plain, from base64url text', () => {
  const rows = [
    { name: 'gzip', text: wrap(gzipSync(request.toBinary()), WrappedJoinRequest_Compression.GZIP) },
    { name: 'none', text: wrap(request.toBinary(), WrappedJoinRequest_Compression.NONE) },
  ];
  for (const row of rows) {
    const decoded = decodeJoinRequest(row.text);
    assert.equal(decoded.metadata, '{"name":"Лера"}', row.name);
    assert.equal(decoded.participantSid, 'PA_abc', row.name);
    assert.equal(decoded.reconnect, true, row.name);
    assert.equal(decoded.publisherOffer.id, 3, row.name);
    assert.equal(decoded.publisherOffer.sdp, 'v=0\r\n', row.name);
  }
});

test('text that is not a wrapped join request is refused with an error', () => {
  const rows = [
    { name: 'not base64', text: 'a b c' },
    { name: 'not text', text: undefined },
    { name: 'gzip flag on plain bytes', text: wrap(request.toBinary(), WrappedJoinRequest_Compression.GZIP) },
    { name: 'unknown compression', text: wrap(request.toBinary(), 7) },
    { name: 'garbage protobuf', text: Buffer.from([0xff, 0xff, 0xff]).toString('base64url') },
  ];
  for (const row of rows) assert.throws(() => decodeJoinRequest(row.text), Error, row.name);
});

test('a gzip bomb is refused instead of inflated', () => {
  const bomb = gzipSync(Buffer.alloc(8 << 20));
  assert.throws(() => decodeJoinRequest(wrap(bomb, WrappedJoinRequest_Compression.GZIP)), RangeError);
});
