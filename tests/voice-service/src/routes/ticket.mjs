// The pair calls' /ticket route: a code exchanged for a media ticket, and feedback on the other person.
// Pair codes come in twos, a "host" and a "guest" of one pair; the ticket admits its holder to that pair's
// media room under the role as identity. Some codes are refused: one expired (`invite`), one blocked.
import { refuse } from "../refusal.mjs";

export const pairCodes = Object.freeze([
  { code: "0A1B2C3D4E5F60718293A4B5C6D7E8F9", pair: 1, role: "host" },
  { code: "1A2B3C4D5E6F708192A3B4C5D6E7F809", pair: 1, role: "guest" },
  { code: "2A3B4C5D6E7F8091A2B3C4D5E6F70819", pair: 2, role: "host" },
  { code: "3A4B5C6D7E8F90A1B2C3D4E5F6071829", pair: 2, role: "guest" },
  { code: "4A5B6C7D8E9FA0B1C2D3E4F506172839", pair: 3, role: "host" },
  { code: "5A6B7C8D9EAFB0C1D2E3F40516273849", pair: 3, role: "guest" },
]);
export const expiredPairCode = "6A7B8C9DAEBFC0D1E2F3041526374859";
export const blockedPairCode = "7A8B9CADBECFD0E1F203142536475869";

const NOTE_LIMIT = 300;
const genders = new Set(["male", "female", "other", "private"]);

/** The pair media room's name. */
export const pairRoom = (pair) => `pair-${pair}`;

function entryOf(body) {
  const code = typeof body.code === "string" ? body.code.toUpperCase() : "";
  if (code === blockedPairCode) refuse("blocked");
  const entry = pairCodes.find((candidate) => candidate.code === code);
  if (!entry) refuse("invite");
  return entry;
}

function people(store, pair) {
  let record = store.pairs.get(pair);
  if (!record) {
    record = { host: { sum: 0, count: 0 }, guest: { sum: 0, count: 0 }, reports: [] };
    store.pairs.set(pair, record);
  }
  return record;
}

const other = (role) => (role === "host" ? "guest" : "host");

function personOf(rating) {
  return { rating: rating.count === 0 ? null : Math.round((rating.sum / rating.count) * 100) / 100, reviews: rating.count };
}

function pairReply(store, entry) {
  const record = people(store, entry.pair);
  return { own: personOf(record[entry.role]), peer: personOf(record[other(entry.role)]) };
}

export const ticketActions = {
  // A body without an action is the ticket request.
  ticket({ store, body }) {
    const entry = entryOf(body);
    if (!(Number.isInteger(body.age) && body.age >= 18 && body.age <= 99 && genders.has(body.gender))) refuse("age");
    const name = typeof body.name === "string" && body.name.trim() !== "" ? body.name.trim().slice(0, 18) : entry.role;
    const token = store.tokens.issue({ room: pairRoom(entry.pair), identity: entry.role, name });
    return { token, ...pairReply(store, entry) };
  },
  rate({ store, body }) {
    const entry = entryOf(body);
    if (!Number.isInteger(body.stars) || body.stars < 1 || body.stars > 5) refuse("invalid", 400);
    const rating = people(store, entry.pair)[other(entry.role)];
    rating.sum += body.stars;
    rating.count += 1;
    return pairReply(store, entry);
  },
  report({ store, body }) {
    const entry = entryOf(body);
    const tags = Array.isArray(body.tags) ? body.tags.filter((tag) => typeof tag === "string") : [];
    const note = typeof body.note === "string" ? body.note : "";
    if (tags.length === 0 || note.length > NOTE_LIMIT) refuse("invalid", 400);
    people(store, entry.pair).reports.push({ from: entry.role, tags, note });
    return pairReply(store, entry);
  },
};
