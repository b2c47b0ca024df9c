import { useEffect, useRef, useState } from "preact/hooks";
import { Headphones, Plus, Settings } from "lucide-preact";
import { initialAvatar } from "../../shared/avatar";
import { translate } from "../../main/i18n";
import { ModalDialog } from "../../main/components/modalDialog";
import { MessageComposer, type Draft, type OutgoingMessage } from "../../main/messaging/messageComposer";
import { MessageLog, type Line } from "../../main/messaging/messageLog";
import { BadgeImage, GroupPhotoControl } from "../../main/pictures/pictureViews";
import { socialRequest, type ServiceAccess } from "../../main/service/serviceClient";
import { errorText } from "../../main/service/serviceErrors";
import { mergeHistory, nextChecks, readHistory, type Post, type RosterEntry, type ThreadRecord } from "./socialRecords";

export const POLL_MS = 1_600;
export const AGAIN_MS = 20;
const TITLE_LIMIT = 36;

export interface GroupCallChannel {
  names: string[];
  open: boolean;
  guests: number;
}

/** The user's current call as the voice session reports it. */
export interface CurrentCall {
  group?: number;
  players: string[];
  open: boolean;
  canManage: boolean;
}

export interface CallInputs {
  current?: CurrentCall;
  calls: Readonly<Record<string, GroupCallChannel>>;
  callBusy: boolean;
  enterCall?: (group: number) => void;
  backToCall?: () => void;
  openRecruit?: () => void;
}

export type LivePersonMenu = (person: { id: string; name: string }, event: MouseEvent) => void;

export function LiveGroupBadge({ access, thread }: { access: ServiceAccess; thread: ThreadRecord }) {
  return (
    <span class="groupBadge violet">
      <BadgeImage remote={{ access, thread: thread.id }} pictureKey={thread.version} fallback={initialAvatar(thread.title)} />
    </span>
  );
}

function otherMember(thread: ThreadRecord): RosterEntry | undefined {
  return thread.roster.find((entry) => !entry.mine);
}

function shortId(id: string): string {
  return `#${id.slice(-5)}`;
}

// Keeps one thread's history current: one request in flight, a quick repeat while the service has more.
function useHistory(access: ServiceAccess, threadId: number) {
  const [posts, setPosts] = useState<Post[]>([]);
  const [hasOlder, setHasOlder] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState("");
  const held = useRef<Post[]>([]);
  const control = useRef({ running: false, again: false, cursor: 0, open: true, timer: 0 as ReturnType<typeof setTimeout> | 0 });

  const apply = (next: Post[]) => {
    held.current = next;
    setPosts(next);
  };

  const poll = async (): Promise<void> => {
    const state = control.current;
    if (!state.open) return;
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    if (state.timer) clearTimeout(state.timer);
    const newest = held.current.at(-1)?.id;
    const { checks, cursor } = nextChecks(held.current, state.cursor);
    state.cursor = cursor;
    try {
      const reply = readHistory(
        await socialRequest(access, "history", newest === undefined ? { thread: threadId, checks } : { thread: threadId, since: newest, checks }),
      );
      if (!state.open) return;
      if (newest === undefined) setHasOlder(reply.more);
      else if (reply.more) state.again = true;
      apply(mergeHistory(held.current, reply));
      setError("");
      setLoaded(true);
    } catch (failure) {
      if (state.open) setError(errorText(failure));
    } finally {
      state.running = false;
      if (state.open) {
        const delay = state.again ? AGAIN_MS : POLL_MS;
        state.again = false;
        state.timer = setTimeout(() => void poll(), delay);
      }
    }
  };

  useEffect(() => {
    const state = control.current;
    state.open = true;
    void poll();
    return () => {
      state.open = false;
      if (state.timer) clearTimeout(state.timer);
    };
  }, []);

  const older = async () => {
    const oldest = held.current[0]?.id;
    if (oldest === undefined) return;
    try {
      const reply = readHistory(await socialRequest(access, "history", { thread: threadId, before: oldest }));
      if (!control.current.open) return;
      apply(mergeHistory(held.current, reply));
      setHasOlder(reply.more);
    } catch (failure) {
      if (control.current.open) setError(errorText(failure));
    }
  };

  const markSeen = (ids: number[]) => {
    const read = new Set(ids);
    apply(held.current.map((post) => (read.has(post.id) && !post.seen ? { ...post, seen: true } : post)));
  };

  return { posts, hasOlder, loaded, error, poll, older, markSeen };
}

function VoiceChannelBlock({ thread, call }: { thread: ThreadRecord; call: CallInputs }) {
  const mine = call.current?.group === thread.id;
  const channel = call.calls[String(thread.id)];
  let line: string;
  if (mine && call.current) line = call.current.players.join(", ");
  else if (call.callBusy) line = translate("Сначала завершите текущий звонок");
  else if (channel && channel.names.length > 0) line = channel.names.join(", ");
  else line = translate("Для участников группы");
  const guests = (channel && (channel.open || channel.guests > 0)) || (mine && call.current?.open);
  return (
    <div class="voiceChannel">
      <span>
        <b>{translate("Голосовой канал")}</b>
        <small>{line}</small>
        {guests && <small>{translate("В звонке могут быть гости")}</small>}
      </span>
      {mine && call.current?.canManage && (
        <button type="button" class="recruit" disabled={!call.openRecruit} onClick={call.openRecruit}>
          {translate(call.current.open ? "Настроить набор" : "Подобрать тиммейта")}
        </button>
      )}
      {mine ? (
        <button type="button" class="gold" disabled={!call.backToCall} onClick={call.backToCall}>
          <Headphones aria-hidden="true" />
          {translate("Вернуться в звонок")}
        </button>
      ) : (
        <button type="button" class="gold" disabled={call.callBusy || !call.enterCall} onClick={() => call.enterCall?.(thread.id)}>
          <Headphones aria-hidden="true" />
          {translate("Войти в звонок")}
        </button>
      )}
    </div>
  );
}

function SettingsDialog({
  access,
  thread,
  refresh,
  close,
  personMenu,
}: {
  access: ServiceAccess;
  thread: ThreadRecord;
  refresh: () => Promise<void>;
  close: () => void;
  personMenu?: LivePersonMenu;
}) {
  const [title, setTitle] = useState(thread.title);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const run = async (action: string, fields: Record<string, unknown>, thenClose = false) => {
    if (busy) return;
    setBusy(true);
    setError("");
    try {
      await socialRequest(access, action, { thread: thread.id, ...fields });
      await refresh();
      if (thenClose) close();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <ModalDialog title={translate("Настройки группы")} close={close}>
      <div class="stack">
        <div class="topic">
          {thread.owner ? (
            <GroupPhotoControl change={(photo) => run("avatar", { photo })} hasPhoto={thread.version !== ""} disabled={busy}>
              <LiveGroupBadge access={access} thread={thread} />
            </GroupPhotoControl>
          ) : (
            <LiveGroupBadge access={access} thread={thread} />
          )}
          <h3>{thread.title}</h3>
        </div>
        {thread.owner && (
          <form
            class="stack"
            onSubmit={(event) => {
              event.preventDefault();
              if (title.trim() !== "") void run("rename", { title: title.trim() }, true);
            }}
          >
            <label>
              {translate("Название группы")}
              <input required maxLength={TITLE_LIMIT} pattern=".*\S.*" value={title} onInput={(event) => setTitle(event.currentTarget.value)} />
            </label>
            <button type="submit" class="gold" disabled={busy}>
              {translate("Сохранить")}
            </button>
          </form>
        )}
        <p>{`${translate("Участники")} · ${thread.participants.length}`}</p>
        <ul class="members">
          {thread.roster.map((entry) => (
            <li
              key={entry.id}
              onContextMenu={
                personMenu && !entry.mine
                  ? (event) => {
                      close();
                      personMenu(entry, event);
                    }
                  : undefined
              }
            >
              <span>{entry.name}</span>
              <small>{shortId(entry.id)}</small>
              {entry.owner ? (
                <small>{translate("Владелец")}</small>
              ) : thread.owner ? (
                <button type="button" disabled={busy} onClick={() => void run("admin", { person: entry.id, enabled: !entry.admin })}>
                  {translate(entry.admin ? "Снять права" : "Назначить админом")}
                </button>
              ) : (
                entry.admin && <small>{translate("Администратор")}</small>
              )}
            </li>
          ))}
        </ul>
        {error && (
          <p class="pink" role="alert">
            {error}
          </p>
        )}
      </div>
    </ModalDialog>
  );
}

export interface LiveThreadViewProps {
  thread: ThreadRecord;
  access: ServiceAccess;
  call: CallInputs;
  personMenu?: LivePersonMenu;
  refresh: () => Promise<void>;
  draft: Draft;
  update: (draft: Draft) => void;
  add: () => void;
}

export function LiveThreadView({ thread, access, call, personMenu, refresh, draft, update, add }: LiveThreadViewProps) {
  const history = useHistory(access, thread.id);
  const [settings, setSettings] = useState(false);
  const other = otherMember(thread);
  const contextOf = (person: { id: string; name: string } | undefined) =>
    personMenu && person ? (event: MouseEvent) => personMenu(person, event) : undefined;

  const lines: Line[] = history.posts.map((post) => {
    const sender = thread.roster.find((entry) => entry.id === post.sender) ?? (thread.group ? undefined : other);
    return {
      id: post.id,
      mine: post.mine,
      seen: post.seen,
      name: post.name,
      text: post.text,
      photo: post.photo || undefined,
      created: post.created,
      context: post.mine ? undefined : contextOf(sender),
    };
  });

  const send = async (message: OutgoingMessage) => {
    await socialRequest(access, "send", { thread: thread.id, text: message.text, photo: message.photo ?? "", nonce: message.nonce });
    void history.poll();
  };

  const onRead = async (ids: number[]) => {
    await socialRequest(access, "read", { thread: thread.id, ids });
    void refresh();
    history.markSeen(ids);
  };

  const changePhoto = async (photo: string) => {
    await socialRequest(access, "avatar", { thread: thread.id, photo });
    await refresh();
  };

  return (
    <section class="thread">
      <div class="topic" onContextMenu={thread.group ? undefined : contextOf(other)}>
        {thread.owner ? (
          <GroupPhotoControl change={changePhoto} hasPhoto={thread.version !== ""}>
            <LiveGroupBadge access={access} thread={thread} />
          </GroupPhotoControl>
        ) : (
          <LiveGroupBadge access={access} thread={thread} />
        )}
        <h2>{thread.title}</h2>
        {thread.group && (
          <span class="contactNames">
            {thread.roster.length > 0
              ? thread.roster.map((entry, index) => (
                  <span key={entry.id}>
                    {index > 0 && ", "}
                    {entry.mine ? (
                      entry.name
                    ) : (
                      <button type="button" class="plain" onClick={(event) => personMenu?.(entry, event)}>
                        {entry.name}
                      </button>
                    )}
                  </span>
                ))
              : thread.names.join(", ")}
          </span>
        )}
        {thread.group && (
          <button type="button" class="round" aria-label={translate("Настройки группы")} title={translate("Настройки группы")} onClick={() => setSettings(true)}>
            <Settings aria-hidden="true" />
          </button>
        )}
        {thread.group && thread.owner && (
          <button type="button" class="inviteLink" onClick={add}>
            <Plus aria-hidden="true" />
            {translate("Добавить участников")}
          </button>
        )}
      </div>
      {thread.group && <VoiceChannelBlock thread={thread} call={call} />}
      <MessageLog
        lines={lines}
        group={thread.group}
        label={thread.title}
        remote={{ access, thread: thread.id }}
        onRead={onRead}
        onOlder={history.hasOlder ? history.older : undefined}
        empty={history.loaded ? <p class="emptyThread">{translate("Начните переписку")}</p> : undefined}
      />
      {history.error && <p class="mediaError">{history.error}</p>}
      <MessageComposer draft={draft} update={update} send={send} />
      {settings && (
        <SettingsDialog access={access} thread={thread} refresh={refresh} close={() => setSettings(false)} personMenu={personMenu} />
      )}
    </section>
  );
}
