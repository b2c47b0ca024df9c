import { useEffect, useRef, useState } from "preact/hooks";
import { FolderOpen, Phone, Radio } from "lucide-preact";
import { translate } from "../main/i18n";
import { useLocalProfile } from "../main/profile/profileRecord";

export const NAME_LIMIT = 18;
export const CODE_LENGTH = 32;
const CODE_FILE_LIMIT = 128;
export const CODE_FILE_ERROR = "Выберите файл приглашения MORVAST в формате TXT.";

/** The code in an invitation file's text, or undefined: exactly 32 hexadecimal digits once trimmed. */
export function codeFromFile(size: number, text: string): string | undefined {
  if (size > CODE_FILE_LIMIT) return undefined;
  const trimmed = text.trim();
  return /^[0-9a-fA-F]{32}$/.test(trimmed) ? trimmed : undefined;
}

/** The submit button's rule: a typed code counts by its length alone. */
export function canSubmit(code: string, joining: boolean): boolean {
  return code.length === CODE_LENGTH && !joining;
}

export interface EntryFormProps {
  live: boolean;
  joining: boolean;
  /** Pair mode while joining: gives up the attempt. */
  cancel?: () => void;
  code: string;
  setCode: (code: string) => void;
  setMessage: (message: string) => void;
  submit: (name: string) => void;
}

/** The live entry form: the name shown in rooms and the personal invitation code. */
export function EntryForm({ live, joining, cancel, code, setCode, setMessage, submit }: EntryFormProps) {
  const { saved } = useLocalProfile();
  const savedName = saved?.name ?? "";
  const [name, setName] = useState(savedName);
  const picker = useRef<HTMLInputElement>(null);

  // Follows later changes of the saved name; the first render already shows it, and what is typed before
  // the effect runs must stay.
  const followed = useRef(savedName);
  useEffect(() => {
    if (followed.current === savedName) return;
    followed.current = savedName;
    setName(savedName);
  }, [savedName]);

  const readFile = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    let found: string | undefined;
    try {
      found = file.size <= CODE_FILE_LIMIT ? codeFromFile(file.size, await file.text()) : undefined;
    } catch {
      found = undefined;
    }
    if (found) {
      setCode(found);
      setMessage("");
    } else {
      setCode("");
      setMessage(translate(CODE_FILE_ERROR));
    }
  };

  return (
    <form
      class="invite stack"
      onSubmit={(event) => {
        event.preventDefault();
        if (canSubmit(code, joining) && (!live || name.trim() !== "")) submit(name.trim());
      }}
    >
      {live ? <Radio aria-hidden="true" /> : <Phone aria-hidden="true" />}
      <h2>{translate(live ? "Живые комнаты" : "Звонок по коду")}</h2>
      <p>
        {translate(
          live
            ? "Используйте личный файл player. Вход в ленту не подключает к голосу."
            : "Для разговора вдвоём у каждого свой код. Выберите состояние микрофона и наушников внизу слева.",
        )}
      </p>
      {live && (
        <label>
          {translate("Ваше имя")}
          <input
            required
            maxLength={NAME_LIMIT}
            pattern=".*\S.*"
            placeholder={translate("Имя в комнате")}
            value={name}
            onInput={(event) => setName(event.currentTarget.value)}
          />
        </label>
      )}
      <label>
        {translate("Код приглашения")}
        <input
          type="password"
          autocomplete="off"
          spellcheck={false}
          placeholder={translate("Вставьте код из файла")}
          value={code}
          disabled={joining}
          onInput={(event) => setCode(event.currentTarget.value.trim())}
        />
      </label>
      <button type="button" disabled={joining} onClick={() => picker.current?.click()}>
        <FolderOpen aria-hidden="true" />
        {translate("Выбрать файл с кодом")}
      </button>
      <input ref={picker} type="file" hidden accept=".txt" onChange={(event) => void readFile(event.currentTarget)} />
      <button type="submit" class="gold" disabled={!canSubmit(code, joining)}>
        {translate(joining ? "Подключаемся…" : live ? "Открыть ленту" : "Войти в звонок")}
      </button>
      {!live && joining && cancel && (
        <button type="button" onClick={cancel}>
          {translate("Отменить")}
        </button>
      )}
    </form>
  );
}
