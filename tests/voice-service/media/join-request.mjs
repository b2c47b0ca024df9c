// Reads the join request that a client sends in the "join_request" query parameter of the signalling path.
import { gunzipSync } from 'node:zlib';
import { JoinRequest, WrappedJoinRequest, WrappedJoinRequest_Compression } from '@livekit/protocol';

const MAX_INFLATED_BYTES = 1 << 20;

/** Base64url text → JoinRequest. Throws on text that is not a wrapped join request. */
export function decodeJoinRequest(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_\-+/]*={0,2}$/.test(text)) {
    throw new Error('join request is not base64url text');
  }
  const wrapped = WrappedJoinRequest.fromBinary(Buffer.from(text.replace(/-/g, '+').replace(/_/g, '/'), 'base64'));
  switch (wrapped.compression) {
    case WrappedJoinRequest_Compression.NONE:
      return JoinRequest.fromBinary(wrapped.joinRequest);
    case WrappedJoinRequest_Compression.GZIP:
      return JoinRequest.fromBinary(gunzipSync(wrapped.joinRequest, { maxOutputLength: MAX_INFLATED_BYTES }));
    default:
      throw new Error(`unknown join request compression ${wrapped.compression}`);
  }
}
