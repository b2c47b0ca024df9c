// Actions of the /rooms route that this service answers; further actions are added to the same table.
import { caller, refuse } from "../refusal.mjs";

const genders = new Set(["male", "female", "other", "private"]);

function hasWelcome(body) {
  return Number.isInteger(body.age) && body.age >= 18 && body.age <= 99 && genders.has(body.gender);
}

export const roomsActions = {
  login({ store, body }) {
    caller(store, body);
    if (!hasWelcome(body)) refuse("age");
    return { rooms: [], total: 0 };
  },
  list({ store, body }) {
    caller(store, body);
    return { rooms: [], total: 0, page: 0, calls: store.calls };
  },
  contactFeedback({ store, body }) {
    const player = caller(store, body);
    if (typeof body.person !== "string" || !["rate", "report"].includes(body.kind)) refuse("invalid");
    store.feedback.push({ from: player.id, ...body });
    return {};
  },
};
