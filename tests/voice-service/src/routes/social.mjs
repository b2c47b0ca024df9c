// The twelve actions of the /social route: members may read and write, the owner and admins manage.
import { caller, refuse } from "../refusal.mjs";
import { GROUP_LIMIT, PAGE_SIZE, TEXT_LIMIT, TITLE_LIMIT } from "../store.mjs";
import { acceptablePhoto } from "../webp.mjs";

const MESSAGE_PICTURE_SIDE = 1_600;
const GROUP_PHOTO_SIDE = 384;
const CHECKS_LIMIT = 100;

function title(value) {
  if (typeof value !== "string") refuse("invalid");
  const trimmed = value.trim();
  if (trimmed === "" || [...trimmed].length > TITLE_LIMIT) refuse("invalid");
  return trimmed;
}

function people(store, me, value, { min, max }) {
  if (!Array.isArray(value) || value.length < min || value.length > max) refuse("invalid");
  const ids = [...new Set(value)];
  for (const id of ids) {
    const person = store.player(id);
    if (typeof id !== "string" || !person || !person.joined || person.blocked || id === me.id) refuse("invalid");
  }
  return ids;
}

function memberThread(store, me, id) {
  const thread = Number.isInteger(id) ? store.thread(id) : undefined;
  if (!thread || !thread.participants.includes(me.id)) refuse("membership");
  return thread;
}

function manages(thread, me) {
  return thread.owner === me.id || thread.admins.has(me.id);
}

function idList(value, limit) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > limit || !value.every(Number.isInteger)) refuse("invalid");
  return value;
}

function threadRecord(store, thread, me) {
  const others = thread.participants.filter((id) => id !== me.id).map((id) => store.player(id));
  return {
    id: thread.id,
    group: thread.group,
    title: thread.group ? thread.title : (others[0]?.name ?? ""),
    names: others.map((person) => person.name),
    roster: thread.participants.map((id) => ({
      id,
      name: store.player(id).name,
      mine: id === me.id,
      owner: id === thread.owner,
      admin: thread.admins.has(id),
    })),
    participants: [...thread.participants],
    unread: store.visiblePosts(thread).filter((post) => post.sender !== me.id && !post.readers.has(me.id)).length,
    version: thread.version,
    owner: thread.owner === me.id,
  };
}

function postRecord(store, post, me) {
  const mine = post.sender === me.id;
  return {
    id: post.id,
    sender: post.sender,
    name: store.player(post.sender).name,
    text: post.text,
    photo: post.photo ? `p${post.id}` : "",
    created: post.created,
    mine,
    seen: mine ? post.readers.size > 0 : post.readers.has(me.id),
  };
}

function historyPage(posts, body) {
  if (Number.isInteger(body.before)) {
    const older = posts.filter((post) => post.id < body.before);
    return { page: older.slice(-PAGE_SIZE), more: older.length > PAGE_SIZE };
  }
  if (Number.isInteger(body.since)) {
    const newer = posts.filter((post) => post.id > body.since);
    return { page: newer.slice(0, PAGE_SIZE), more: newer.length > PAGE_SIZE };
  }
  return { page: posts.slice(-PAGE_SIZE), more: posts.length > PAGE_SIZE };
}

export const socialActions = {
  directory({ store, body }) {
    const me = caller(store, body);
    const people = store.players.filter((p) => p.joined && !p.blocked && p.id !== me.id).map(({ id, name }) => ({ id, name }));
    const threads = me.joined
      ? store.threads.filter((t) => t.participants.includes(me.id)).reverse().map((t) => threadRecord(store, t, me))
      : [];
    return { people: me.joined ? people : [], joined: me.joined, threads };
  },

  enable({ store, body }) {
    caller(store, body).joined = true;
    return {};
  },

  create({ store, body }) {
    const me = caller(store, body);
    const name = title(body.title);
    const ids = people(store, me, body.people, { min: 1, max: GROUP_LIMIT - 1 });
    return { thread: store.addThread({ group: true, title: name, participants: [me.id, ...ids], owner: me.id }).id };
  },

  direct({ store, body }) {
    const me = caller(store, body);
    const [other] = people(store, me, body.people, { min: 1, max: 1 });
    const found = store.threads.find((t) => !t.group && t.participants.includes(me.id) && t.participants.includes(other));
    return { thread: (found ?? store.addThread({ group: false, title: "", participants: [me.id, other], owner: "" })).id };
  },

  add({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    if (!thread.group) refuse("invalid");
    if (!manages(thread, me)) refuse("owner");
    const ids = people(store, me, body.people, { min: 1, max: GROUP_LIMIT - thread.participants.length }).filter(
      (id) => !thread.participants.includes(id),
    );
    thread.participants.push(...ids);
    return { thread: thread.id };
  },

  history({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    const checks = new Set(idList(body.checks, CHECKS_LIMIT));
    const posts = store.visiblePosts(thread);
    const { page, more } = historyPage(posts, body);
    const seen = posts.filter((post) => checks.has(post.id) && post.sender === me.id && post.readers.size > 0).map((post) => post.id);
    const reply = { posts: page.map((post) => postRecord(store, post, me)), seen, more };
    if (typeof store.cutoff === "number") reply.cutoff = store.cutoff;
    return reply;
  },

  read({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    const ids = new Set(idList(body.ids, PAGE_SIZE * 2));
    for (const post of thread.posts) if (ids.has(post.id) && post.sender !== me.id) post.readers.add(me.id);
    return {};
  },

  send({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    const text = body.text ?? "";
    const photo = body.photo ?? "";
    if (typeof text !== "string" || [...text].length > TEXT_LIMIT) refuse("invalid");
    if (typeof body.nonce !== "string" || body.nonce === "" || body.nonce.length > 64) refuse("invalid");
    if (photo !== "" && !acceptablePhoto(photo, MESSAGE_PICTURE_SIDE)) refuse("photo");
    if (text.trim() === "" && photo === "") refuse("invalid");
    // A retried send carries the nonce of the first; the first one's post stands.
    if (thread.posts.some((post) => post.sender === me.id && post.nonce === body.nonce)) return {};
    if (store.postsBy(me.id) >= store.quota) refuse("quota");
    store.addPost(thread, { sender: me.id, text, photo, nonce: body.nonce });
    return {};
  },

  image({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    if (body.id === undefined) return { photo: thread.photo };
    const post = store.visiblePosts(thread).find((p) => p.id === body.id);
    if (!post) refuse("invalid", 404);
    return { photo: post.photo };
  },

  avatar({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    if (!thread.group) refuse("invalid");
    if (!manages(thread, me)) refuse("owner");
    const photo = body.photo ?? "";
    if (photo !== "" && !acceptablePhoto(photo, GROUP_PHOTO_SIDE)) refuse("photo");
    thread.photo = photo;
    thread.version = photo === "" ? "" : String(++thread.photoVersions);
    return {};
  },

  rename({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    if (!thread.group) refuse("invalid");
    if (!manages(thread, me)) refuse("owner");
    thread.title = title(body.title);
    return {};
  },

  admin({ store, body }) {
    const me = caller(store, body);
    const thread = memberThread(store, me, body.thread);
    if (thread.owner !== me.id) refuse("owner");
    if (typeof body.person !== "string" || typeof body.enabled !== "boolean") refuse("invalid");
    if (!thread.participants.includes(body.person) || body.person === thread.owner) refuse("invalid");
    if (body.enabled) thread.admins.add(body.person);
    else thread.admins.delete(body.person);
    return {};
  },
};
