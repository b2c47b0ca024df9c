// Every request the service saw, and the ones that must never reach it: a preflight, or a path that still
// carries the proxy's token.
const TOKEN_PATH = /^\/[0-9a-f]{32}(?:\/|$)/i;

export function createRecorder() {
  const requests = [];
  return {
    requests,
    record(entry) {
      requests.push(entry);
      return entry;
    },
    // Bodies of one route's requests, optionally of one action.
    bodies(route, action) {
      return requests.filter((r) => r.route === route && (action === undefined || r.body?.action === action)).map((r) => r.body);
    },
    violations() {
      return requests.filter((r) => r.method === "OPTIONS" || r.tokenLeft).map((r) => `${r.method} ${r.path}`);
    },
    clear() {
      requests.length = 0;
    },
  };
}

export function holdsToken(path) {
  return TOKEN_PATH.test(path);
}
