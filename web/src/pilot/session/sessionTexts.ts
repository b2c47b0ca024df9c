// The lines the voice session shows, in Russian; each is translated where it is shown.
export const TEXTS = {
  loginFailed: "Откройте приложение MORVAST и проверьте сеть.",
  pairInvite: "Код неверен или срок приглашения истёк.",
  connectFailed: "Не удалось подключиться. Проверьте сеть и попробуйте снова.",
  requestFailed: "Не удалось отправить запрос.",
  profileFailed: "Не удалось показать профиль собеседникам.",
  outputFailed: "Выход недоступен. Выберите другое устройство в настройках.",
  publishFailed: "Не удалось передать звук. Попробуйте включить микрофон снова.",
  callEnded: "Звонок завершён",
  connectionClosed: "Соединение закрыто. Проверьте сеть и используйте разные коды на двух устройствах.",
  unavailable: "Лента и чат недоступны. Повторяем подключение…",
  recovering: "Восстанавливаем связь…",
  confirming: "Подтверждаем вход…",
  defaultName: "Участник",
} as const;
