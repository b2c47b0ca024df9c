import { useEffect, useState } from "preact/hooks";
import { AudioLines, Ghost, Hash, Moon, Pickaxe, Plus, Settings, Sprout, Swords, type LucideIcon } from "lucide-preact";
import { avatarUrl } from "../../../shared/avatar";
import { personas, type PersonaId } from "../../catalogue/personas";
import { editedOrSource, translate } from "../../i18n";
import { ModalDialog } from "../../components/modalDialog";
import { StarScore } from "../../lobby/personBadges";
import { usePersonMenu } from "../../lobby/personMenu";
import { showText } from "../../links/linkSafety";
import { pictureStore } from "../../pictures/pictureStore";
import { BadgeImage, GroupPhotoControl } from "../../pictures/pictureViews";
import { usePreference } from "../../preferences";
import { useLocalProfile } from "../../profile/profileRecord";
import { PageError } from "../../service/serviceErrors";
import type { Draft, OutgoingMessage } from "../messageComposer";
import { MessageComposer } from "../messageComposer";
import { MessageLog, type Line } from "../messageLog";
import { randomKey } from "../randomKey";
import { RingDialog, type Ring } from "../ringDialog";
import {
  allDemoGroups,
  BADGES_KEY,
  clockNow,
  CHANNELS,
  demoDirectMessages,
  DIALOGS_KEY,
  directOrder,
  groupThreadKey,
  GROUPS_KEY,
  openingLines,
  OWN,
  readBadges,
  readDialogs,
  saveGroupRecord,
  TITLE_LIMIT,
  writeBadge,
  writeThread,
  type Channel,
  type DemoGroup,
  type GroupIcon,
  type StoredMessage,
} from "./demoData";

export type SocialTab = "groups" | "messages";

export interface DemoSocialPageProps {
  tab: SocialTab;
  group: DemoGroup;
  setGroup: (group: DemoGroup) => void;
  persona: PersonaId;
  setPersona: (persona: PersonaId) => void;
  busy: boolean;
  openProfile: (persona: PersonaId) => void;
  /** Starts the demo direct call with a persona once the ring has run. */
  startDirectCall?: (persona: PersonaId) => void;
  /** Starts or returns to the selected group's call. */
  joinGroupChannel?: () => void;
  inGroupCall: boolean;
  openRecruit?: () => void;
  recruiting: boolean;
}

const SAVE_FAILED = "Не удалось сохранить переписку на устройстве.";
const RING_MS = 2_000;

const groupIcons: Record<GroupIcon, LucideIcon> = {
  moon: Moon,
  ghost: Ghost,
  sprout: Sprout,
  swords: Swords,
  pickaxe: Pickaxe,
  hash: Hash,
};

function personaName(id: PersonaId): string {
  return translate(personas[id].name);
}

function GroupBadge({ group, badges }: { group: DemoGroup; badges: Record<string, string> }) {
  const Icon = groupIcons[group.icon];
  return (
    <span class={`groupBadge ${group.theme}`}>
      <BadgeImage pictureKey={badges[group.key] ?? ""} fallback={<Icon aria-hidden="true" />} />
    </span>
  );
}

/** Points the group at a new photo, or at none; the previous picture goes only once nothing points at it. */
export async function changeGroupPhoto(groupKey: string, photo: string): Promise<void> {
  const previous = readBadges()[groupKey] ?? "";
  if (photo === "") {
    writeBadge(groupKey, "");
  } else {
    const key = randomKey();
    await pictureStore(key, photo);
    try {
      writeBadge(groupKey, key);
    } catch (error) {
      // The group keeps its previous photo; the new picture would be left with nothing pointing at it.
      await pictureStore(key, "").catch(() => undefined);
      throw error;
    }
  }
  if (previous) await pictureStore(previous, "").catch(() => undefined);
}

/** Stores a sent message at the end of its thread; a failure leaves no picture behind. */
export async function storeDemoMessage(threadKey: string, opening: readonly StoredMessage[], message: OutgoingMessage, now = new Date()) {
  const stored: StoredMessage = {
    from: OWN,
    text: message.text.trim(),
    ...(message.photo ? { photo: message.nonce } : {}),
    created: Math.floor(now.getTime() / 1000),
    time: clockNow(now),
  };
  try {
    if (message.photo) await pictureStore(message.nonce, message.photo);
    const list = readDialogs().get(threadKey) ?? opening;
    writeThread(threadKey, [...list, stored]);
  } catch {
    if (message.photo) await pictureStore(message.nonce, "").catch(() => undefined);
    throw new PageError(translate(SAVE_FAILED));
  }
}

function toLines(
  stored: readonly StoredMessage[] | undefined,
  opening: readonly StoredMessage[],
  openProfile: (persona: PersonaId) => void,
  context: (persona: PersonaId) => ((event: MouseEvent) => void) | undefined,
): Line[] {
  return (stored ?? opening).map((message, index) => {
    const mine = message.from === OWN;
    const openingText = opening[index]?.text;
    return {
      id: index + 1,
      mine,
      seen: !mine,
      name: personaName(message.from),
      text: !mine && openingText !== undefined ? translate(openingText) : message.text,
      photo: message.photo,
      created: message.created,
      time: message.time,
      context: context(message.from),
      portrait: mine ? undefined : (
        <button type="button" class="plain portrait" aria-label={personaName(message.from)} onClick={() => openProfile(message.from)}>
          <img src={avatarUrl(message.from)} alt="" />
        </button>
      ),
    };
  });
}

function GroupDialog({
  group,
  badges,
  close,
  saved,
}: {
  group?: DemoGroup;
  badges: Record<string, string>;
  close: () => void;
  saved: (key: string) => void;
}) {
  const initial: PersonaId[] = group ? group.members : [OWN];
  // The name as the field first showed it: saved untouched, the group keeps its own title, which follows the language.
  const [shownTitle] = useState(() => (group ? translate(group.title) : ""));
  const [title, setTitle] = useState(shownTitle);
  const [ticked, setTicked] = useState<PersonaId[]>(initial);
  const [error, setError] = useState("");
  const toggle = (id: PersonaId) =>
    setTicked((current) => (current.includes(id) ? current.filter((p) => p !== id) : [...current, id]));
  const submit = () => {
    const trimmed = title.trim();
    if (trimmed === "") return;
    const key = group?.key ?? randomKey();
    const members = [...initial.filter((id) => ticked.includes(id)), ...ticked.filter((id) => !initial.includes(id))];
    try {
      saveGroupRecord({ key, title: group ? editedOrSource(title, shownTitle, group.title) : trimmed, members });
    } catch {
      setError(translate(SAVE_FAILED));
      return;
    }
    saved(key);
  };
  return (
    <ModalDialog title={translate(group ? "Настройки группы" : "Создать группу")} close={close}>
      <form
        class="stack"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        {group && (
          <div class="flex items-center gap-4">
            <GroupPhotoControl change={(photo) => changeGroupPhoto(group.key, photo)} hasPhoto={Boolean(badges[group.key])}>
              <GroupBadge group={group} badges={badges} />
            </GroupPhotoControl>
            <span>{translate("Изменить фото группы")}</span>
          </div>
        )}
        <label>
          {translate("Название группы")}
          <input
            required
            maxLength={TITLE_LIMIT}
            pattern=".*\S.*"
            value={title}
            onInput={(event) => setTitle(event.currentTarget.value)}
          />
        </label>
        <fieldset class="members">
          <legend>{`${translate("Участники")} · ${ticked.length}`}</legend>
          {(Object.keys(personas) as PersonaId[]).map((id) => (
            <label key={id}>
              <input
                type="checkbox"
                checked={ticked.includes(id)}
                disabled={initial.includes(id)}
                onChange={() => toggle(id)}
              />
              {personaName(id)}
              <StarScore demo={id} />
              {id === OWN && <small>{translate("Владелец")}</small>}
            </label>
          ))}
        </fieldset>
        {error && (
          <p class="pink" role="alert">
            {error}
          </p>
        )}
        <button type="submit" class="gold">
          {translate(group ? "Сохранить" : "Создать")}
        </button>
      </form>
    </ModalDialog>
  );
}

export function DemoSocialPage(props: DemoSocialPageProps) {
  const { tab, group, setGroup, persona, setPersona, busy, openProfile } = props;
  // Each stored key renders the page again when it changes.
  usePreference(DIALOGS_KEY);
  usePreference(GROUPS_KEY);
  usePreference(BADGES_KEY);
  const { saved } = useLocalProfile();
  const [query, setQuery] = useState("");
  const [channel, setChannel] = useState<Channel>("Общий");
  const [drafts, setDrafts] = useState<Record<string, Draft>>({});
  const [dialog, setDialog] = useState<"create" | "edit" | "">("");
  const [ring, setRing] = useState<Ring | undefined>(undefined);

  const dialogs = readDialogs();
  const badges = readBadges();
  const groups = allDemoGroups();
  const current = groups.find((g) => g.key === group.key) ?? groups[0];

  useEffect(() => {
    if (!ring) return;
    const timer = setTimeout(() => {
      setRing(undefined);
      props.startDirectCall?.(ring.id as PersonaId);
    }, RING_MS);
    return () => clearTimeout(timer);
  }, [ring]);

  const callPersona = (id: string) => setRing({ id, name: personaName(id as PersonaId), incoming: false, accepted: false });
  const menu = usePersonMenu((person) => callPersona(person.id), busy);
  const contextFor = (id: PersonaId) =>
    id !== OWN ? (event: MouseEvent) => menu.open(event, { id, name: personaName(id) }) : undefined;
  const needle = query.trim().toLowerCase();
  const matches = (name: string) => name.toLowerCase().includes(needle);

  const threadKey = tab === "groups" ? groupThreadKey(current.key, channel) : persona;
  const opening = tab === "groups" ? openingLines({ group: current, channel }) : openingLines({ persona });
  const lines = toLines(dialogs.get(threadKey), opening, openProfile, contextFor);
  const draft = drafts[threadKey] ?? { text: "" };
  const update = (next: Draft) => setDrafts((all) => ({ ...all, [threadKey]: next }));
  const send = (message: OutgoingMessage) => storeDemoMessage(threadKey, opening, message);

  const directory =
    tab === "groups"
      ? groups.filter((g) => matches(translate(g.title))).map((g) => (
          <button
            type="button"
            key={g.key}
            class={g.key === current.key ? "selected" : undefined}
            aria-pressed={g.key === current.key}
            onClick={() => {
              setGroup(g);
              setChannel("Общий");
            }}
          >
            <GroupBadge group={g} badges={badges} />
            <span>
              <b>{translate(g.title)}</b>
              <small>{`${g.members.length} ${translate("участника")}`}</small>
            </span>
            {g.inChannel.length > 0 && <AudioLines aria-hidden="true" />}
          </button>
        ))
      : directOrder(dialogs)
          .filter((id) => matches(personaName(id)))
          .map((id) => {
            const openingMessage = demoDirectMessages.find((m) => m.from === id);
            const last = dialogs.get(id)?.at(-1);
            const preview = last
              ? last.text
                ? `${translate("Вы ·")} ${showText(last.text)}`
                : translate("Изображение")
              : translate(openingMessage?.text ?? "");
            return (
              <button
                type="button"
                key={id}
                class={id === persona ? "selected" : undefined}
                aria-pressed={id === persona}
                onClick={() => setPersona(id)}
                onContextMenu={contextFor(id)}
              >
                <img class="portrait" src={avatarUrl(id)} alt="" />
                <span>
                  <b>{personaName(id)}</b>
                  <small>{preview}</small>
                </span>
                <time>{last?.time ?? openingMessage?.time}</time>
              </button>
            );
          });

  const inCall = props.inGroupCall;
  const channelNames = [...current.inChannel.map(personaName), ...(inCall ? [saved?.name ?? personaName(OWN)] : [])];

  return (
    <div class="social">
      <aside class="directory">
        <h2>{translate(tab === "groups" ? "Группы" : "Личные сообщения")}</h2>
        <input
          class="find"
          type="search"
          aria-label={translate("Поиск")}
          placeholder={translate(tab === "groups" ? "Найти группу" : "Найти собеседника")}
          value={query}
          onInput={(event) => setQuery(event.currentTarget.value)}
        />
        {tab === "groups" && (
          <button type="button" class="startChat" onClick={() => setDialog("create")}>
            <Plus aria-hidden="true" />
            {translate("Создать группу")}
          </button>
        )}
        <div class="threads">{directory.length > 0 ? directory : <p class="empty">{translate("Ничего не найдено")}</p>}</div>
      </aside>
      <section class="thread" key={threadKey}>
        {tab === "groups" ? (
          <>
            <div class="topic">
              <GroupPhotoControl change={(photo) => changeGroupPhoto(current.key, photo)} hasPhoto={Boolean(badges[current.key])}>
                <GroupBadge group={current} badges={badges} />
              </GroupPhotoControl>
              <h2>{translate(current.title)}</h2>
              <button type="button" class="round" aria-label={translate("Настройки группы")} title={translate("Настройки группы")} onClick={() => setDialog("edit")}>
                <Settings aria-hidden="true" />
              </button>
              <div class="members">
                {current.members.map((id) => (
                  <button type="button" key={id} class="plain portrait" aria-label={id === OWN ? (saved?.name ?? personaName(id)) : personaName(id)} onClick={() => openProfile(id)} onContextMenu={contextFor(id)}>
                    <img src={avatarUrl(id)} alt="" />
                  </button>
                ))}
              </div>
            </div>
            <div class="channelRow">
              {CHANNELS.map((name) => (
                <button type="button" key={name} aria-pressed={name === channel} onClick={() => setChannel(name)}>
                  <Hash aria-hidden="true" />
                  {translate(name)}
                </button>
              ))}
            </div>
            <div class="voiceChannel">
              <span>
                <b>{translate("Голосовой канал")}</b>
                <small>{channelNames.length > 0 ? channelNames.join(", ") : translate("В канале пока тихо")}</small>
              </span>
              {inCall && (
                <button type="button" class="recruit" disabled={!props.openRecruit} onClick={props.openRecruit}>
                  {translate(props.recruiting ? "Настроить набор" : "Подобрать тиммейта")}
                </button>
              )}
              <button type="button" class="gold" disabled={!props.joinGroupChannel} onClick={props.joinGroupChannel}>
                <AudioLines aria-hidden="true" />
                {translate(inCall ? "Вернуться в звонок" : current.inChannel.length > 0 ? "Войти в звонок" : "Начать звонок")}
              </button>
            </div>
            <MessageLog key={threadKey} lines={lines} group label={`${translate(current.title)} · ${translate(channel)}`} />
            <MessageComposer
              key={`compose-${threadKey}`}
              draft={draft}
              update={update}
              send={send}
              placeholder={`${translate("Написать в #")}${translate(channel).toLowerCase()}`}
            />
          </>
        ) : (
          <>
            <div class="topic" onContextMenu={contextFor(persona)}>
              <button type="button" class="plain portrait" aria-label={personaName(persona)} onClick={() => openProfile(persona)}>
                <img src={avatarUrl(persona)} alt="" />
              </button>
              <h2>{personaName(persona)}</h2>
            </div>
            <MessageLog key={threadKey} lines={lines} group={false} label={personaName(persona)} />
            <MessageComposer key={`compose-${threadKey}`} draft={draft} update={update} send={send} />
          </>
        )}
      </section>
      {dialog !== "" && (
        <GroupDialog
          group={dialog === "edit" ? current : undefined}
          badges={badges}
          close={() => setDialog("")}
          saved={(key) => {
            const next = allDemoGroups().find((g) => g.key === key);
            if (next) setGroup(next);
            setQuery("");
            setChannel("Общий");
            setDialog("");
          }}
        />
      )}
      {menu.popover}
      {ring && <RingDialog ring={ring} cancel={() => setRing(undefined)} demo />}
    </div>
  );
}
