import { useEffect, useState } from "preact/hooks";
import { Check, Copy, ExternalLink, Hash, Search, UserPlus } from "lucide-preact";
import { ModalDialog } from "../components/modalDialog";
import { translate } from "../i18n";
import { normalizeSteamPath, useLocalProfile } from "../profile/profileRecord";
import { formatRoomCode } from "./roomCode";
import { CODE_COPIED, inviteRefusal, matchFriends, refusalTexts, RoomInvites as InvitesState, type InviteFriend, type InviteState } from "./roomInvitesState";

/** Steam's friends list and chat, from the Steam views. */
export interface InviteSteam {
  loadFriends: (path: string) => Promise<unknown>;
  openChat: (id: string) => Promise<void>;
}

export interface RoomInvitesProps {
  /** Issues a new room code; absent in the demo. */
  issue?: () => Promise<string>;
  editProfile: () => void;
  full?: boolean;
  allowed?: boolean;
  /** Absent until the Steam views are there: the friends list then reads as not loadable. */
  steam?: InviteSteam;
}

const copyText = (text: string) => navigator.clipboard.writeText(text);
const noFriends: InviteSteam = { loadFriends: () => Promise.reject(new Error("No Steam views")), openChat: () => Promise.reject(new Error("No Steam views")) };

function FriendsPanel({ state, invites, hasPath, close, editProfile }: { state: InviteState; invites: InvitesState; hasPath: boolean; close: () => void; editProfile: () => void }) {
  const { friends, busy } = state;
  if (!hasPath) {
    return (
      <>
        <p>{translate("Укажите ссылку Steam или SteamID64 в профиле MORVAST.")}</p>
        <button
          type="button"
          onClick={() => {
            close();
            editProfile();
          }}
        >
          {translate("Открыть профиль")}
        </button>
      </>
    );
  }
  if (friends === "unloaded") return <p>{translate("Загружаем из Steam…")}</p>;
  if (friends === "hidden" || friends === "error") {
    return (
      <>
        <p>{translate(friends === "hidden" ? "Список друзей скрыт. В Steam откройте профиль и список друзей или пригласите по коду." : "Не удалось загрузить список друзей Steam.")}</p>
        <button type="button" onClick={() => invites.retry()}>
          {translate("Повторить")}
        </button>
      </>
    );
  }
  if (friends.length === 0) return <p>{translate("Список друзей пуст.")}</p>;
  const matches = matchFriends(friends, state.search);
  return (
    <>
      <p>{translate("Скопируем приглашение и откроем чат Steam. Вставьте сообщение и отправьте его сами.")}</p>
      <label class="friendSearch">
        <Search aria-hidden="true" />
        <input
          type="search"
          placeholder={translate("Имя или SteamID64")}
          aria-label={translate("Имя или SteamID64")}
          value={state.search}
          onInput={(event) => invites.setSearch(event.currentTarget.value)}
        />
      </label>
      <div class="friendsList">
        {matches.slice(0, state.limit).map((friend: InviteFriend) => (
          <button key={friend.id} type="button" disabled={busy} onClick={() => void invites.issue(friend)}>
            <b>{friend.name}</b>
            <small>{friend.id}</small>
            <span>{translate("Пригласить")}</span>
            <ExternalLink aria-hidden="true" />
          </button>
        ))}
        {matches.length === 0 && <p>{translate("Ничего не найдено")}</p>}
        {matches.length > state.limit && (
          <button type="button" class="plain" onClick={() => invites.showMore()}>
            {translate("Показать ещё")}
          </button>
        )}
      </div>
    </>
  );
}

/** The two invite buttons of a room and their dialog: a room code to pass on, or through a Steam friend. */
export function RoomInvites({ issue, editProfile, full = false, allowed = true, steam = noFriends }: RoomInvitesProps) {
  const { bio } = useLocalProfile();
  const steamPath = normalizeSteamPath(bio.steam);
  const [state, setState] = useState<InviteState | undefined>(undefined);
  const [invites] = useState(
    () => new InvitesState({ copy: copyText, loadFriends: (path) => steam.loadFriends(path), openChat: (id) => steam.openChat(id), translate, changed: setState }),
  );
  const rights = { issue, allowed, full };
  // The rights count when the user presses a button, long after this render's effects ran.
  useEffect(() => invites.configure(rights, steamPath));
  useEffect(() => () => invites.dispose(), [invites]);

  const shown = state ?? invites.state;
  const refusal = inviteRefusal(rights);
  const close = () => invites.close();
  const codePanel = (
    <button type="button" disabled={shown.busy} onClick={() => invites.openCode()}>
      <Hash aria-hidden="true" />
      {translate("Добавить по коду")}
    </button>
  );

  const body = () => {
    if (refusal) return <p>{translate(refusalTexts[refusal])}</p>;
    const { code, panel, busy, status } = shown;
    return (
      <>
        {panel === "friends" && code === undefined && (
          <>
            <FriendsPanel state={shown} invites={invites} hasPath={steamPath !== ""} close={close} editProfile={editProfile} />
            {codePanel}
          </>
        )}
        {code !== undefined && (
          <>
            <p class="roomCode">{formatRoomCode(code)}</p>
            <button type="button" class="gold" onClick={() => void invites.copyCode()}>
              {status === translate(CODE_COPIED) ? <Check aria-hidden="true" /> : <Copy aria-hidden="true" />}
              {translate("Скопировать код")}
            </button>
            <p>{translate("Один вход в течение 10 минут, пока вы в звонке. Другу нужен свой доступ к закрытому тесту. В «Живых комнатах» выберите «Войти по коду».")}</p>
            {panel === "friends" && (
              <button type="button" disabled={busy} onClick={() => invites.inviteMore()}>
                {translate("Пригласить ещё")}
              </button>
            )}
          </>
        )}
        {panel === "code" && !busy && (
          <button type="button" onClick={() => void invites.issue()}>
            {translate("Создать новый код")}
          </button>
        )}
        {busy && <p>{translate("Создаём приглашение…")}</p>}
        {status !== "" && <p role="status">{status}</p>}
      </>
    );
  };

  return (
    <>
      <div class="inviteActions">
        <button type="button" onClick={() => invites.openFriends()}>
          <UserPlus aria-hidden="true" />
          {translate("Добавить друзей")}
        </button>
        <button type="button" onClick={() => invites.openCode()}>
          <Hash aria-hidden="true" />
          {translate("Добавить по коду")}
        </button>
      </div>
      {shown.panel !== "none" && (
        <ModalDialog title={translate(shown.panel === "friends" ? "Друзья Steam" : "Добавить по коду")} close={close}>
          <div class="invitePanel">{body()}</div>
        </ModalDialog>
      )}
    </>
  );
}
