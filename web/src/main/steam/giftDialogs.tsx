// Gifting a game: the pages cannot buy, so they pick a game and a friend, explain the steps and open the store.
import { useState } from "preact/hooks";
import { ExternalLink } from "lucide-preact";
import { ModalDialog } from "../components/modalDialog";
import { GameIcon, GameOptions } from "../catalogue/gameViews";
import { gameName } from "../catalogue/games";
import { translate } from "../i18n";
import { steamStore } from "./steamStore";

export interface GiftDialogProps {
  id: number;
  /** Names, at least one; the chosen one only guides the user, who picks the friend in Steam. */
  recipients: readonly string[];
  close: () => void;
}

export function GiftDialog({ id, recipients, close }: GiftDialogProps) {
  const [recipient, setRecipient] = useState(recipients[0] ?? "");
  const [failed, setFailed] = useState(false);
  const chosen = recipients.includes(recipient) ? recipient : (recipients[0] ?? "");
  const open = () => {
    setFailed(false);
    steamStore.store(id).then(close, () => setFailed(true));
  };
  return (
    <ModalDialog title={translate("Подарить игру")} close={close}>
      <div class="topic">
        <GameIcon appId={id} />
        <b>{gameName(id)}</b>
      </div>
      <label>
        <span>{translate("Получатель")}</span>
        <select value={chosen} onChange={(event) => setRecipient(event.currentTarget.value)}>
          {recipients.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <p>
        {translate(
          "В Steam добавьте игру в корзину как подарок и выберите друга вручную. Сверьте профиль, никнеймы могут отличаться. Доступность подарка зависит от региона.",
        )}
      </p>
      {failed && <p role="alert">{translate("Не удалось открыть Steam")}</p>}
      <button type="button" class="gold" disabled={recipients.length === 0} onClick={open}>
        <ExternalLink aria-hidden="true" />
        {translate("Открыть магазин Steam")}
      </button>
    </ModalDialog>
  );
}

export interface GiftGamePickerProps {
  initial: number;
  peers: readonly { name: string }[];
  close: () => void;
}

export function GiftGamePicker({ initial, peers, close }: GiftGamePickerProps) {
  const [game, setGame] = useState(initial);
  const [chosen, setChosen] = useState(false);
  if (chosen) return <GiftDialog id={game} recipients={peers.map((peer) => peer.name)} close={close} />;
  return (
    <ModalDialog title={translate("Подарить игру")} close={close}>
      <label>
        <span>{translate("Игра")}</span>
        <select value={String(game)} onChange={(event) => setGame(Number(event.currentTarget.value))}>
          <GameOptions />
        </select>
      </label>
      <small>{translate("Наличие игр в Steam пока не проверяется.")}</small>
      <button type="button" class="gold" onClick={() => setChosen(true)}>
        {translate("Выбрать получателя")}
      </button>
    </ModalDialog>
  );
}
