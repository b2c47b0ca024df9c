import { useRef, useState } from "preact/hooks";
import { Paperclip, SendHorizontal, X } from "lucide-preact";
import { translate } from "../i18n";
import { BLOCKED_TEXT, screenLinks } from "../links/linkSafety";
import { prepareImage, WEBP_PREFIX } from "../pictures/prepareImage";
import { PictureField } from "../pictures/pictureViews";
import { errorText } from "../service/serviceErrors";
import { randomKey } from "./randomKey";

export interface Draft {
  text: string;
  photo?: string;
  nonce?: string;
}

export interface OutgoingMessage {
  text: string;
  photo?: string;
  nonce: string;
}

export const TEXT_LIMIT = 1_000;

/** What goes out for a draft: a text with a disallowed link goes as the blocked text alone, without its picture. */
export function outgoing(draft: Draft, nonce: string): OutgoingMessage {
  if (screenLinks(draft.text) === BLOCKED_TEXT) return { text: BLOCKED_TEXT, nonce };
  return { text: draft.text, ...(draft.photo ? { photo: draft.photo } : {}), nonce };
}

export interface MessageComposerProps {
  draft: Draft;
  update: (draft: Draft) => void;
  send: (message: OutgoingMessage) => Promise<unknown>;
  placeholder?: string;
}

export function MessageComposer({ draft, update, send, placeholder }: MessageComposerProps) {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");
  const field = useRef<HTMLInputElement>(null);
  // Read synchronously, so a second Enter before the first render still sees the send under way.
  const sending = useRef(false);
  const latest = useRef(draft);
  latest.current = draft;

  const change = (next: Draft) => {
    latest.current = next;
    update(next);
  };

  const attach = async (file: File) => {
    if (sending.current) return;
    setMessage("");
    try {
      const photo = await prepareImage(file);
      change({ text: latest.current.text, photo });
    } catch (error) {
      setMessage(errorText(error));
    }
  };

  const submit = async () => {
    const current = latest.current;
    if (sending.current || (current.text.trim() === "" && !current.photo)) return;
    sending.current = true;
    setBusy(true);
    setMessage("");
    const nonce = current.nonce ?? randomKey();
    const kept = { ...current, nonce };
    change(kept);
    try {
      await send(outgoing(kept, nonce));
      change({ text: "" });
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      sending.current = false;
      setBusy(false);
    }
  };

  const empty = draft.text.trim() === "" && !draft.photo;
  const label = placeholder ?? translate("Написать сообщение");
  return (
    <form
      class="compose"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
      onPaste={(event) => {
        const file = Array.from(event.clipboardData?.files ?? [])[0];
        if (file && !sending.current) {
          event.preventDefault();
          void attach(file);
        }
      }}
    >
      {message && (
        <p class="mediaError" role="alert">
          {message}
        </p>
      )}
      {draft.photo && (
        <div class="attachment">
          <img src={WEBP_PREFIX + draft.photo} alt={translate("Изображение")} />
          <button type="button" class="round" aria-label={translate("Убрать изображение")} onClick={() => change({ text: latest.current.text })}>
            <X aria-hidden="true" />
          </button>
        </div>
      )}
      <div class="chatActions">
        <button type="button" class="round plain" aria-label={translate("Прикрепить изображение")} title={translate("Прикрепить изображение")} disabled={busy} onClick={() => field.current?.click()}>
          <Paperclip aria-hidden="true" />
        </button>
        <PictureField field={field} label={translate("Файл изображения")} pick={(file) => void attach(file)} />
        <input
          type="text"
          aria-label={label}
          placeholder={label}
          maxLength={TEXT_LIMIT}
          value={draft.text}
          readOnly={busy}
          onInput={(event) => change({ ...latest.current, text: event.currentTarget.value, nonce: undefined })}
        />
        <button type="submit" class="round gold" aria-label={translate("Отправить")} title={translate("Отправить")} disabled={busy || empty}>
          <SendHorizontal aria-hidden="true" />
        </button>
      </div>
    </form>
  );
}
