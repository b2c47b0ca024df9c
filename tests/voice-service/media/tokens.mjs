// Media access tokens: the JSON routes issue them, the signalling path resolves them. Tokens are secrets:
// they are never logged or recorded.
import { randomBytes } from 'node:crypto';

/**
 * A grant is { room, identity, name?, metadata? }. `room` names the media room, `identity` is the
 * participant's identity in it.
 */
export function createTokenRegistry() {
  const grants = new Map();
  return {
    issue(grant) {
      if (typeof grant?.room !== 'string' || grant.room === '') throw new Error('a grant needs a room');
      if (typeof grant.identity !== 'string' || grant.identity === '') throw new Error('a grant needs an identity');
      const token = randomBytes(24).toString('base64url');
      grants.set(token, {
        room: grant.room,
        identity: grant.identity,
        name: grant.name ?? grant.identity,
        metadata: grant.metadata ?? '',
      });
      return token;
    },
    resolve(token) {
      return typeof token === 'string' ? grants.get(token) : undefined;
    },
    revoke(token) {
      return grants.delete(token);
    },
  };
}
