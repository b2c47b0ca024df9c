import { BLOCKED_ACCESS_TEXT, translate } from "../i18n";

export const NO_CONNECTION = "Нет связи с сервером. Повторите попытку.";

/** An error whose message was written for the user; `errorText` shows only these. */
export class PageError extends Error {}

export const roomErrorMessages: Readonly<Record<string, string>> = {
  age: "Укажите возраст и пол в новой версии приложения.",
  blocked: BLOCKED_ACCESS_TEXT,
  invite: "Код неверен или срок приглашения истёк. Для живых комнат нужен файл player.",
  roomCode: "Код комнаты недействителен или уже использован. Попросите новый код.",
  inviteLimit: "Слишком много приглашений. Повторите через 10 минут.",
  closed: "Набор закрыт или комната уже пуста.",
  full: "Место уже заняли.",
  lineBusy: "Собеседник уже в звонке.",
  unavailable: "Собеседник недоступен.",
  slowDial: "Подождите несколько секунд перед новым звонком.",
  callEnded: "Звонок завершён",
  busy: "Вы уже в комнате. После обрыва подождите немного и попробуйте снова.",
  name: "Это имя уже занято в комнате. Войдите под другим именем.",
  owner: "Для управления нужны права администратора.",
  gone: "Ваше участие в комнате завершено.",
  media: "Голосовой сервер временно недоступен.",
  waiting: "Дождитесь подключения к голосовой комнате.",
  invalid: "Проверьте введённые данные и длину текста.",
};

export const socialErrorMessages: Readonly<Record<string, string>> = {
  owner: "Для управления нужны права администратора.",
  quota: "Лимит хранения исчерпан.",
  membership: "Нет доступа к переписке.",
  blocked: BLOCKED_ACCESS_TEXT,
  invite: "Код неверен или срок приглашения истёк.",
  invalid: "Проверьте введённые данные и длину текста.",
  photo: "Не удалось открыть изображение.",
};

function messageFor(table: Readonly<Record<string, string>>, code: string | undefined): string {
  const text = code !== undefined && Object.hasOwn(table, code) ? table[code] : NO_CONNECTION;
  return translate(text);
}

/** A refusal of the voice service's rooms route, with the code as received and its message in the interface language. */
export class ServiceError extends PageError {
  readonly reason: string | undefined;

  constructor(reason: string | undefined) {
    super(messageFor(roomErrorMessages, reason));
    this.reason = reason;
  }
}

export function socialError(code: string | undefined): PageError {
  return new PageError(messageFor(socialErrorMessages, code));
}

/** The text to show for any failure: the pages' own messages, else the generic one. */
export function errorText(error: unknown): string {
  return error instanceof PageError && error.name === "Error" ? error.message : translate(NO_CONNECTION);
}
