// The invitation dialog's state: which panel is open, the Steam friends, the issued room code and the
// status line. A sequence number ties every piece of asynchronous work to the opening it started in.
import { ServiceError } from "../service/serviceErrors";
import { formatRoomCode } from "./roomCode";

export interface InviteFriend {
  /** SteamID, 17 digits. */
  id: string;
  name: string;
}

export type FriendList = "unloaded" | readonly InviteFriend[] | "hidden" | "error";
export type InvitePanel = "none" | "friends" | "code";

export const FRIENDS_STEP = 30;
export const INVITATION_TEXT = "Присоединяйся к звонку MORVAST! Живые комнаты → Войти по коду";
export const CODE_COPIED = "Код скопирован";
export const COPY_BY_HAND = "Скопируйте код вручную и отправьте другу.";
export const ISSUE_FAILED = "Не удалось отправить запрос.";

/** A refusal of the service says what it refused; any other failure only that the request did not go. */
export function issueFailureText(error: unknown, translate: (text: string) => string): string {
  return error instanceof ServiceError ? error.message : translate(ISSUE_FAILED);
}

const STEAM_ID = /^\d{17}$/;

/** Only entries with a 17-digit SteamID and a text name can be invited. */
export function inviteFriends(list: unknown): FriendList {
  if (list === "hidden") return "hidden";
  if (!Array.isArray(list)) return "error";
  return list.filter(
    (entry: { id?: unknown; name?: unknown } | null): entry is InviteFriend =>
      typeof entry?.id === "string" && STEAM_ID.test(entry.id) && typeof entry.name === "string",
  );
}

/** A friend matches by the name in any case, or by part of the SteamID. */
export function matchFriends(friends: readonly InviteFriend[], search: string): InviteFriend[] {
  const wanted = search.trim();
  const lower = wanted.toLowerCase();
  return friends.filter((friend) => friend.name.toLowerCase().includes(lower) || friend.id.includes(wanted));
}

export interface InviteRights {
  /** Issues a new room code; absent in the demo. */
  issue?: () => Promise<string>;
  allowed: boolean;
  full: boolean;
}

export type InviteRefusal = "demo" | "notAllowed" | "full";

export const refusalTexts: Readonly<Record<InviteRefusal, string>> = {
  demo: "Это демо. Для приглашения войдите в «Живые комнаты» и начните звонок в группе или лобби.",
  notAllowed: "Попросите администратора группы или хоста создать приглашение.",
  full: "В комнате нет свободных мест.",
};

/** Why no invitation can be made, in the order the dialog tests it; undefined when one can. */
export function inviteRefusal(rights: InviteRights): InviteRefusal | undefined {
  if (!rights.issue) return "demo";
  if (!rights.allowed) return "notAllowed";
  return rights.full ? "full" : undefined;
}

export interface InviteState {
  panel: InvitePanel;
  friends: FriendList;
  search: string;
  /** How many matches show. */
  limit: number;
  code: string | undefined;
  status: string;
  busy: boolean;
}

export interface InviteDeps {
  copy: (text: string) => Promise<void>;
  loadFriends: (path: string) => Promise<unknown>;
  openChat: (id: string) => Promise<void>;
  translate: (text: string) => string;
  changed: (state: InviteState) => void;
}

const closedState: InviteState = { panel: "none", friends: "unloaded", search: "", limit: FRIENDS_STEP, code: undefined, status: "", busy: false };

export class RoomInvites {
  private readonly deps: InviteDeps;
  private rights: InviteRights = { allowed: true, full: false };
  private steamPath = "";
  private sequence = 0;
  private friendsFetch = 0;
  private value: InviteState = closedState;

  constructor(deps: InviteDeps) {
    this.deps = deps;
  }

  get state(): InviteState {
    return this.value;
  }

  mayIssue(): boolean {
    return inviteRefusal(this.rights) === undefined;
  }

  /** New rights or a new Steam path; an open friends panel fetches its list again for them. */
  configure(rights: InviteRights, steamPath: string): void {
    const before = this.mayIssue();
    const pathBefore = this.steamPath;
    this.rights = rights;
    this.steamPath = steamPath;
    if (this.value.panel === "friends" && (before !== this.mayIssue() || pathBefore !== steamPath)) this.fetchFriends();
  }

  openFriends(): void {
    this.set({ panel: "friends" });
    this.fetchFriends();
  }

  openCode(): void {
    this.set({ panel: "code", status: "" });
    if (this.mayIssue() && this.value.code === undefined) void this.issue();
  }

  retry(): void {
    this.fetchFriends();
  }

  setSearch(search: string): void {
    this.set({ search, limit: FRIENDS_STEP });
  }

  showMore(): void {
    this.set({ limit: this.value.limit + FRIENDS_STEP });
  }

  inviteMore(): void {
    this.set({ code: undefined, status: "" });
  }

  close(): void {
    this.sequence += 1;
    this.friendsFetch += 1;
    this.set(closedState);
  }

  dispose(): void {
    this.sequence += 1;
    this.friendsFetch += 1;
  }

  async copyCode(): Promise<void> {
    const { code } = this.value;
    if (code === undefined) return;
    const mine = this.sequence;
    let status = CODE_COPIED;
    try {
      await this.deps.copy(formatRoomCode(code));
    } catch {
      status = COPY_BY_HAND;
    }
    if (mine === this.sequence) this.set({ status: this.deps.translate(status) });
  }

  /** Issues a code, and for a friend hands the invitation to the clipboard and Steam's chat. */
  async issue(friend?: InviteFriend): Promise<void> {
    const { issue } = this.rights;
    if (!issue || this.value.busy) return;
    const mine = ++this.sequence;
    const current = () => mine === this.sequence;
    this.set({ busy: true, status: "", code: undefined });
    try {
      const code = await issue();
      if (!current()) return;
      this.set({ code });
      if (friend) await this.sendToFriend(friend, code, current);
    } catch (error) {
      if (current()) this.set({ status: issueFailureText(error, this.deps.translate) });
    } finally {
      if (current()) this.set({ busy: false });
    }
  }

  private async sendToFriend(friend: InviteFriend, code: string, current: () => boolean): Promise<void> {
    const { translate } = this.deps;
    try {
      await this.deps.copy(`${translate(INVITATION_TEXT)} · ${formatRoomCode(code)}`);
    } catch {
      if (current()) this.set({ status: translate(COPY_BY_HAND) });
      return;
    }
    if (!current()) return;
    try {
      await this.deps.openChat(friend.id);
      if (current()) this.set({ status: `${translate("Приглашение скопировано. Вставьте его в чат Steam и отправьте.")} · ${friend.name}` });
    } catch {
      if (current()) this.set({ status: translate("Приглашение скопировано. Откройте чат Steam вручную.") });
    }
  }

  private fetchFriends(): void {
    const fetch = ++this.friendsFetch;
    if (this.steamPath === "" || !this.mayIssue()) return;
    this.set({ friends: "unloaded" });
    const path = this.steamPath;
    this.deps.loadFriends(path).then(
      (list) => this.takeFriends(fetch, inviteFriends(list)),
      () => this.takeFriends(fetch, "error"),
    );
  }

  private takeFriends(fetch: number, friends: FriendList): void {
    if (fetch !== this.friendsFetch || this.value.panel !== "friends") return;
    this.set({ friends });
  }

  private set(change: Partial<InviteState>): void {
    this.value = { ...this.value, ...change };
    this.deps.changed(this.value);
  }
}
