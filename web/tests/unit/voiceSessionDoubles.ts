// A scripted voice service and a fake media room for the session's tests.
import type { Grant, ServiceAccess } from "../../src/main/service/serviceClient";
import { ServiceError } from "../../src/main/service/serviceErrors";
import type { MediaEvent, MediaRoom, RemotePeer } from "../../src/pilot/session/mediaRoom";
import type { Tab } from "../../src/main/shell/navigationBar";
import type { SessionEdges, SessionInputs, SessionSink, VoiceMode } from "../../src/pilot/session/sessionState";
import { VoiceSession } from "../../src/pilot/session/voiceSession";

export const ENDPOINT = "http://127.0.0.1:4100/0123456789abcdef0123456789abcdef";
export const CODE = "A1B2C3D4E5F60718293A4B5C6D7E8F90";

export interface Call {
  action: string;
  fields: Record<string, unknown>;
  grant?: Grant;
  resolve(reply: Record<string, unknown>): void;
  reject(error: unknown): void;
  settled: boolean;
}

export type Answer = Record<string, unknown> | Error | "hold";

/** Answers each action from `answers` (a function per action, or a fixed reply); "hold" leaves it for the test. */
export class ScriptedService {
  calls: Call[] = [];
  answers: Record<string, Answer | ((call: Call) => Answer)> = {};

  request = (_access: ServiceAccess, action: string, fields: Record<string, unknown> = {}, grant?: Grant) =>
    new Promise<Record<string, unknown>>((resolve, reject) => {
      const call: Call = {
        action,
        fields,
        grant,
        settled: false,
        resolve: (reply) => {
          call.settled = true;
          resolve(reply);
        },
        reject: (error) => {
          call.settled = true;
          reject(error);
        },
      };
      this.calls.push(call);
      const rule = this.answers[action];
      const answer = typeof rule === "function" ? rule(call) : (rule ?? "hold");
      if (answer === "hold") return;
      if (answer instanceof Error) call.reject(answer);
      else call.resolve(answer);
    });

  of(action: string): Call[] {
    return this.calls.filter((call) => call.action === action);
  }

  last(action: string): Call {
    const found = this.of(action);
    const call = found[found.length - 1];
    if (!call) throw new Error(`no ${action} was sent`);
    return call;
  }
}

export class FakeMediaRoom implements MediaRoom {
  handler: ((event: MediaEvent) => void) | undefined;
  connects: { url: string; token: string }[] = [];
  disconnects = 0;
  metadata: string[] = [];
  published: MediaStreamTrack[] = [];
  log: string[] = [];
  identity = "self";
  remote: RemotePeer[] = [];
  connectResult: Promise<void> = Promise.resolve();
  publishFails = false;

  listen(handler: (event: MediaEvent) => void) {
    this.handler = handler;
  }
  unlisten() {
    this.handler = undefined;
  }
  connect(url: string, token: string) {
    this.connects.push({ url, token });
    return this.connectResult;
  }
  async disconnect() {
    this.disconnects += 1;
  }
  localIdentity() {
    return this.identity;
  }
  peers() {
    return this.remote;
  }
  async setMetadata(text: string) {
    this.metadata.push(text);
  }
  async publishMicrophone(track: MediaStreamTrack) {
    await Promise.resolve();
    if (this.publishFails) throw new Error("publish refused");
    this.published.push(track);
    this.log.push(`publish ${track.id}`);
  }
  async unpublish(track: MediaStreamTrack) {
    await Promise.resolve();
    this.published = this.published.filter((t) => t !== track);
    this.log.push(`unpublish ${track.id}`);
  }
  emit(event: MediaEvent) {
    this.handler?.(event);
  }
}

export class FakeSink implements SessionSink {
  closed = false;
  selected: string[] = [];
  context = { resume: async () => undefined };
  select = async (device: string) => {
    this.selected.push(device);
  };
  close() {
    this.closed = true;
  }
}

export function grantReply(key = "room-1", uid = "u-self"): Record<string, unknown> {
  return { key, uid, token: `media-${key}-${uid}` };
}

export function roomReply(players: { id: string; name: string }[] = [{ id: "u-self", name: "Лера" }], extra: Record<string, unknown> = {}) {
  return { room: { key: "room-1", title: "Вечер", capacity: 4, players, owner: "u-self", open: true, ...extra } };
}

export function refusal(reason: string): ServiceError {
  return new ServiceError(reason);
}

export interface Harness {
  session: VoiceSession;
  edges: SessionEdges;
  service: ScriptedService;
  rooms: FakeMediaRoom[];
  sinks: FakeSink[];
  tickets: { body: Record<string, unknown>; timeoutMs: number }[];
  inputs: SessionInputs;
  tabs: Tab[];
  closes: number;
  micStops: number;
  setTicket(answer: { ok: boolean; body: unknown } | Error | "hold"): void;
  heldTicket?: { resolve(value: { ok: boolean; body: unknown }): void };
  change(next: Partial<SessionInputs>): void;
  logins: { code: string; name: string; firstPage: boolean }[];
  /** Sets up each media room as it is made. */
  createdRoom?: (room: FakeMediaRoom) => void;
  loginAnswer: ((code: string) => Promise<{ access: ServiceAccess; rooms: Record<string, unknown>[]; total: number | undefined }>) | undefined;
}

export function makeSession(mode: VoiceMode, options: { loggedIn?: boolean } = {}): Harness {
  const service = new ScriptedService();
  const rooms: FakeMediaRoom[] = [];
  const sinks: FakeSink[] = [];
  let ticketAnswer: { ok: boolean; body: unknown } | Error | "hold" = {
    ok: true,
    body: { token: "ticket-token", own: { rating: 4.5, reviews: 2 }, peer: { rating: 3, reviews: 1 } },
  };
  const harness: Harness = {
    service,
    rooms,
    sinks,
    tickets: [],
    tabs: [],
    closes: 0,
    micStops: 0,
    logins: [],
    loginAnswer: undefined,
    setTicket(answer: { ok: boolean; body: unknown } | Error | "hold") {
      ticketAnswer = answer;
    },
    change(next: Partial<SessionInputs>) {
      harness.inputs = { ...harness.inputs, ...next };
      harness.session.update(harness.inputs);
    },
  } as unknown as Harness;
  const edges: SessionEdges = {
    voiceEndpoint: async () => ENDPOINT,
    liveLogin: (code, name, firstPage) => {
      harness.logins.push({ code, name, firstPage });
      if (harness.loginAnswer) return harness.loginAnswer(code);
      return Promise.resolve({ access: { endpoint: ENDPOINT, code, name }, rooms: [], total: 0 });
    },
    roomsRequest: service.request,
    postTicket: (_endpoint, body, timeoutMs) => {
      harness.tickets.push({ body, timeoutMs });
      const answer = ticketAnswer;
      if (answer === "hold") {
        return new Promise((resolve) => {
          harness.heldTicket = { resolve };
        });
      }
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
    createMediaRoom: () => {
      const room = new FakeMediaRoom();
      harness.createdRoom?.(room);
      rooms.push(room);
      return room;
    },
    createOutputSink: () => {
      const sink = new FakeSink();
      sinks.push(sink);
      return sink;
    },
    welcome: () => ({ age: 25, gender: "female" }),
  };
  harness.inputs = {
    tab: "home",
    navigate: (tab) => {
      harness.tabs.push(tab);
      harness.change({ tab });
    },
    close: () => {
      harness.closes += 1;
    },
    setAlias: () => undefined,
    stopMicrophone: () => {
      harness.micStops += 1;
    },
    micTrack: undefined,
    outputDevice: "",
    savedProfile: null,
    tableView: false,
  };
  harness.session = new VoiceSession(mode, edges, harness.inputs);
  harness.edges = edges;
  if (options.loggedIn) harness.session.store.set({ access: { endpoint: ENDPOINT, code: CODE, name: "Лера" } });
  return harness;
}

/** Lets every pending promise chain run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i += 1) await Promise.resolve();
}

export function track(id: string): MediaStreamTrack {
  return { id, kind: "audio" } as MediaStreamTrack;
}
