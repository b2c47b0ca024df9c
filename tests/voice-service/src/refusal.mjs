// A refusal the service answers with a non-2xx status and {"error": code}.
export class Refusal extends Error {
  constructor(code, status = 403) {
    super(code);
    this.code = code;
    this.status = status;
  }
}

export function refuse(code, status) {
  throw new Refusal(code, status);
}

// The caller named by the body's code: unknown codes are `invite`, blocked players `blocked`.
export function caller(store, body) {
  const player = store.playerByCode(body.code);
  if (!player) refuse("invite");
  if (player.blocked) refuse("blocked");
  return player;
}
