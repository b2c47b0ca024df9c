// Types of the service for the TypeScript tests that start it.
export interface Player {
  id: string;
  code: string;
  name: string;
  joined: boolean;
  blocked: boolean;
}

export interface RecordedRequest {
  method: string;
  path: string;
  route: string;
  tokenLeft: boolean;
  headers: Record<string, string | string[] | undefined>;
  body: Record<string, unknown> | undefined;
  /** performance.now() when the request arrived, and when its reply went out (unset while none did). */
  received: number;
  answered: number | undefined;
}

export interface HookRule {
  route?: string;
  action?: string;
  delayMs?: number;
  stall?: boolean;
  answer?: "not-json" | "null";
  refuse?: string;
  status?: number;
  drop?: boolean;
  times?: number;
}

export interface VoiceService {
  store: {
    players: Player[];
    threads: { id: number; posts: { id: number; sender: string; text: string; photo: string; nonce: string }[] }[];
    quota: number;
    cutoff: number | undefined;
    calls: Record<string, unknown>;
    now: () => number;
    addThread(thread: { group: boolean; title: string; participants: string[]; owner: string }): { id: number; title: string };
    liveRooms: Map<string, Record<string, unknown>>;
  };
  recorder: {
    requests: RecordedRequest[];
    bodies(route: string, action?: string): Record<string, unknown>[];
    violations(): string[];
    clear(): void;
  };
  hooks: { add(rule: HookRule): void; clear(): void };
  controls: {
    /** A ring from one player to another; answers the ring's id. */
    ring(fromId: string, toId: string): string;
    endRing(id: string): boolean;
    expireRoomCode(code: string): boolean;
    closeRoom(key: string): boolean;
  };
  /** Media tokens: the routes issue them, the signalling resolves them. */
  tokens: {
    issue(grant: { room: string; identity: string; name?: string; metadata?: string }): string;
    resolve(token: string): { room: string; identity: string; name: string; metadata: string } | undefined;
    revoke(token: string): boolean;
  };
  /** Controls of the media side. */
  media: {
    dropSocket(identity: string, room?: string): number;
    closeRoom(name: string): number;
    setV1Enabled(enabled: boolean): void;
    requests(): { at: number; method: string; path: string; outcome: number | string; identity: string | null }[];
    rooms(): { name: string; participants: Record<string, unknown>[] }[];
  };
  port: number;
  endpoint: string;
  act(route: string, code: string, action: string, fields?: Record<string, unknown>): Record<string, unknown>;
  close(): Promise<void>;
}

export const VOICE_HOST_PORT: number;
export function startVoiceService(options?: {
  tls?: { cert: string | Buffer; key: string | Buffer };
  port?: number;
  host?: string;
  token?: string;
}): Promise<VoiceService>;
