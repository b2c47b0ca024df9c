import { useEffect, useRef, useState } from "preact/hooks";
import { Check, Headphones, MessagesSquare, Plus, Users } from "lucide-preact";
import { initialAvatar } from "../../shared/avatar";
import { translate } from "../../main/i18n";
import { ModalDialog } from "../../main/components/modalDialog";
import type { Draft } from "../../main/messaging/messageComposer";
import { usePersonMenu } from "../../main/lobby/personMenu";
import { roomsRequest, socialRequest, type ServiceAccess } from "../../main/service/serviceClient";
import { errorText } from "../../main/service/serviceErrors";
import { LiveGroupBadge, LiveThreadView, type CallInputs, type LivePersonMenu } from "./liveThreadView";
import { readPeople, readThreads, type Person, type ThreadRecord } from "./socialRecords";

export const DIRECTORY_MS = 5_000;
export const CREATE_LIMIT = 7;
export const GROUP_LIMIT = 8;
const TITLE_LIMIT = 36;

type DialogKind = "create" | "direct" | "add";

export interface LiveSocialPageProps extends CallInputs {
  access: ServiceAccess;
  groups: boolean;
  /** Places a direct call to a person; comes with the direct calls. */
  dial?: (person: Person) => void;
}

/** How many more people a dialog lets the user choose. */
export function choiceLimit(kind: DialogKind, participants: number): number {
  if (kind === "direct") return 1;
  if (kind === "create") return CREATE_LIMIT;
  return Math.max(0, GROUP_LIMIT - participants);
}

function PeopleDialog({
  kind,
  access,
  people,
  thread,
  selected,
  done,
  close,
  personMenu,
}: {
  selected?: number;
  kind: DialogKind;
  access: ServiceAccess;
  people: Person[];
  thread?: ThreadRecord;
  done: (thread: number) => Promise<void>;
  close: () => void;
  personMenu?: LivePersonMenu;
}) {
  const [title, setTitle] = useState("");
  const [chosen, setChosen] = useState<string[]>([]);
  const [query, setQuery] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const limit = choiceLimit(kind, thread?.participants.length ?? 0);
  const offered = kind === "add" && thread ? people.filter((p) => !thread.participants.includes(p.id)) : people;
  const needle = query.trim().toLowerCase();
  const shown = offered.filter((p) => p.name.toLowerCase().includes(needle));

  const choose = (id: string) => {
    if (kind === "direct") setChosen([id]);
    else setChosen((current) => (current.includes(id) ? current.filter((c) => c !== id) : current.length < limit ? [...current, id] : current));
  };

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    setError("");
    try {
      const reply = await socialRequest(access, kind, {
        title: kind === "create" ? title.trim() : "",
        people: chosen,
        ...(selected !== undefined ? { thread: selected } : {}),
      });
      await done(typeof reply.thread === "number" ? reply.thread : (thread?.id ?? -1));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const heading = translate(kind === "add" ? "Добавить участников" : kind === "create" ? "Создать группу" : "Новый диалог");
  return (
    <ModalDialog title={heading} close={close}>
      <form
        class="stack"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        {kind === "create" && (
          <label>
            {translate("Название группы")}
            <input required maxLength={TITLE_LIMIT} value={title} onInput={(event) => setTitle(event.currentTarget.value)} />
          </label>
        )}
        {kind === "add" && <p>{translate("Новые участники увидят историю группы.")}</p>}
        <input
          class="find"
          type="search"
          aria-label={translate("Найти собеседника")}
          placeholder={translate("Найти собеседника")}
          value={query}
          onInput={(event) => setQuery(event.currentTarget.value)}
        />
        <div class="chatPeople">
          {shown.length === 0 ? (
            <p class="empty">
              {translate(offered.length > 0 ? "Ничего не найдено" : "Пока нет доступных игроков. Другому игроку нужно включить переписку.")}
            </p>
          ) : (
            shown.map((person) => {
              const picked = chosen.includes(person.id);
              return (
                <button
                  type="button"
                  key={person.id}
                  aria-pressed={picked}
                  disabled={!picked && kind !== "direct" && chosen.length >= limit}
                  onClick={() => choose(person.id)}
                  onContextMenu={
                    personMenu
                      ? (event) => {
                          close();
                          personMenu(person, event);
                        }
                      : undefined
                  }
                >
                  <span class="initialWrap">{initialAvatar(person.name)}</span>
                  <span>{person.name}</span>
                  <small>{`#${person.id.slice(-5)}`}</small>
                  {picked && <Check aria-hidden="true" />}
                </button>
              );
            })
          )}
        </div>
        {error && (
          <p class="pink" role="alert">
            {error}
          </p>
        )}
        <button type="submit" class="gold" disabled={busy || (kind !== "create" && chosen.length === 0)}>
          {translate(kind === "add" ? "Добавить" : kind === "create" ? "Создать" : "Открыть диалог")}
        </button>
      </form>
    </ModalDialog>
  );
}

export function LiveSocialPage(props: LiveSocialPageProps) {
  const { access, groups, dial } = props;
  // Without a way to dial, calling stays off in the menu; rating and reporting go to the service.
  const menu = usePersonMenu(
    (person) => dial?.({ id: person.id, name: person.name }),
    props.callBusy || !dial,
    (body) => roomsRequest(access, "contactFeedback", body),
  );
  const personMenu: LivePersonMenu = (person, event) => menu.open(event, person);
  const [threads, setThreads] = useState<ThreadRecord[]>([]);
  const [people, setPeople] = useState<Person[]>([]);
  const [joined, setJoined] = useState<boolean | undefined>(undefined);
  const [selected, setSelected] = useState<number | undefined>(groups ? props.current?.group : undefined);
  const [query, setQuery] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<DialogKind | undefined>(undefined);
  const [drafts, setDrafts] = useState<Record<number, Draft>>({});
  const sequence = useRef(0);
  const open = useRef(true);

  // Numbered, so a slow reply never overwrites a newer one.
  const refresh = async () => {
    const number = ++sequence.current;
    try {
      const reply = await socialRequest(access, "directory");
      if (number !== sequence.current || !open.current) return;
      setPeople(readPeople(reply.people));
      setJoined(reply.joined === true);
      setThreads(readThreads(reply.threads).filter((thread) => thread.group === groups));
      setError("");
    } catch (failure) {
      if (number === sequence.current && open.current) setError(errorText(failure));
    }
  };

  useEffect(() => {
    open.current = true;
    void refresh();
    const timer = setInterval(() => void refresh(), DIRECTORY_MS);
    return () => {
      open.current = false;
      clearInterval(timer);
    };
  }, []);

  const heading = translate(groups ? "Группы" : "Личные сообщения");
  if (joined !== true) {
    return (
      <section class="thread chatIntro">
        {groups ? <Users aria-hidden="true" /> : <MessagesSquare aria-hidden="true" />}
        <h2>{heading}</h2>
        {joined === false && (
          <>
            <p>
              {translate(
                "Включите переписку, чтобы другие участники теста могли найти вас по имени, написать или добавить в группу. Сообщения и изображения хранятся на сервере 30 дней.",
              )}
            </p>
            <button
              type="button"
              class="gold"
              disabled={busy}
              onClick={async () => {
                setBusy(true);
                try {
                  await socialRequest(access, "enable");
                  await refresh();
                } catch (failure) {
                  setError(errorText(failure));
                } finally {
                  setBusy(false);
                }
              }}
            >
              {translate("Включить переписку")}
            </button>
          </>
        )}
        {error && (
          <p class="mediaError" role="alert">
            {error}
          </p>
        )}
      </section>
    );
  }

  const needle = query.trim().toLowerCase();
  const shown = threads.filter((thread) => thread.title.toLowerCase().includes(needle));
  const thread = threads.find((t) => t.id === selected);

  return (
    <div class="social">
      {menu.popover}
      <aside class="directory">
        <h2>{heading}</h2>
        <input
          class="find"
          type="search"
          aria-label={translate("Поиск")}
          placeholder={translate(groups ? "Найти группу" : "Найти собеседника")}
          value={query}
          onInput={(event) => setQuery(event.currentTarget.value)}
        />
        <button type="button" class="startChat" onClick={() => setDialog(groups ? "create" : "direct")}>
          <Plus aria-hidden="true" />
          {translate(groups ? "Создать группу" : "Новый диалог")}
        </button>
        <div class="threads">
          {shown.map((t) => {
            const other = t.roster.find((entry) => !entry.mine);
            return (
              <button
                type="button"
                key={t.id}
                class={t.id === selected ? "selected" : undefined}
                aria-pressed={t.id === selected}
                onClick={() => setSelected(t.id)}
                onContextMenu={!t.group && other && personMenu ? (event) => personMenu(other, event) : undefined}
              >
                <LiveGroupBadge access={access} thread={t} />
                {(props.calls[String(t.id)]?.names.length ?? 0) > 0 && <Headphones aria-hidden="true" />}
                <span>
                  <b>{t.title}</b>
                  <small>{t.group ? [access.name, ...t.names].join(", ") : translate("Личное сообщение")}</small>
                </span>
                {t.unread > 0 && (
                  <span class="unreadCount" role="img" aria-label={`${translate("Не прочитано")} ${t.unread}`}>
                    {t.unread}
                  </span>
                )}
              </button>
            );
          })}
          {needle !== "" && shown.length === 0 && <p class="empty">{translate("Ничего не найдено")}</p>}
        </div>
        {error && (
          <p class="mediaError" role="alert">
            {error}
          </p>
        )}
      </aside>
      {thread ? (
        <LiveThreadView
          key={thread.id}
          thread={thread}
          access={access}
          call={props}
          personMenu={personMenu}
          refresh={refresh}
          draft={drafts[thread.id] ?? { text: "" }}
          update={(draft) => setDrafts((all) => ({ ...all, [thread.id]: draft }))}
          add={() => setDialog("add")}
        />
      ) : (
        <section class="thread chatIntro">
          <h2>{heading}</h2>
          <p>{translate(groups ? "Выберите группу или создайте новую." : "Выберите переписку или начните новый диалог.")}</p>
        </section>
      )}
      {dialog && (
        <PeopleDialog
          kind={dialog}
          access={access}
          people={people}
          thread={dialog === "add" ? thread : undefined}
          selected={thread?.id}
          personMenu={personMenu}
          close={() => setDialog(undefined)}
          done={async (id) => {
            await refresh();
            setSelected(id);
            setQuery("");
            setDialog(undefined);
          }}
        />
      )}
    </div>
  );
}
