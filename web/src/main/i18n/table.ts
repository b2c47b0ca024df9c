import { steamCommunityHost, supportEmail } from "./deploymentSettings";

/** The profile editor's Steam-link error, whole, as the page shows it. */
export const STEAM_LINK_ERROR = `Укажите SteamID64 или ссылку ${steamCommunityHost}/id/… или /profiles/…`;
/** The text shown when the voice service refuses the user with the code "blocked". */
export const BLOCKED_ACCESS_TEXT = `Доступ закрыт. Для обжалования напишите на ${supportEmail}.`;

/**
 * Russian display text (exactly as the page code writes it) and its English. Pieces of composite texts keep
 * their own separators; word forms for counts are one entry per form.
 */
export const TRANSLATION_ENTRIES: ReadonlyArray<readonly [string, string]> = [
  // Audio dock
  ["Отменить включение микрофона", "Cancel unmute"],
  ["Выключить микрофон", "Mute microphone"],
  ["Включить микрофон", "Unmute microphone"],
  ["Выключить звук", "Mute audio"],
  ["Включить звук", "Unmute audio"],
  ["в наушниках и динамиках", "in headphones and speakers"],
  ["при входе в звонок", "when joining a call"],
  ["Микрофон включится при входе", "Your microphone will turn on when you join"],
  // Room carousel
  // Audio settings
  ["Участники и волны голоса слева от центра экрана во время игры или при свёрнутом окне MORVAST.", "See participants and voice waves along the left edge while playing or when MORVAST is minimized."],
  ["Системное устройство", "System default"],
  ["Недоступно · обновите список", "Unavailable · refresh list"],
  ["Чувствительность волн", "Voice wave sensitivity"],
  ["Масштаб в большом окне", "Large window scale"],
  ["Минимальный", "Smallest"],
  ["Компактный", "Compact"],
  ["Средний", "Medium"],
  ["Крупный · как раньше", "Large · original size"],
  // Report reasons, rating and report panel
  ["Выдаёт себя за другой пол", "Misrepresenting gender"],
  ["Чужое фото или личность", "Impersonation or stolen photo"],
  ["Агрессия и оскорбления", "Aggression or insults"],
  ["Насилие или угрозы", "Violence or threats"],
  ["Домогательства", "Harassment"],
  ["Спам", "Spam"],
  ["Мошенничество", "Fraud"],
  ["из 5", "out of 5"],
  // Game descriptions, one per catalogue game in catalogue order
  // Game previews and the game panel
  ["· кадр", "· screenshot"],
  ["Перейти в магазин Steam", "View on Steam"],
  // Rooms feed, room cards and table, room form, filters
  ["Выберем вместе", "Let’s decide together"],
  ["из", "of"],
  ["общая игра", "game in common"],
  ["общие игры", "games in common"],
  ["общих игр", "games in common"],
  ["Название", "Room name"],
  ["Например, «Вечер в кооперативе»", "For example, “Co-op night”"],
  ["Кого ищете?", "Who would you like to play with?"],
  ["Мест вместе с вами · 18+", "Spots including you · 18+"],
  ["Игры на вечер · до двух", "Games for tonight · up to two"],
  ["Вместимость", "Room size"],
  ["Любая", "Any"],
  ["место", "spot"],
  ["места", "spots"],
  ["мест", "spots"],
  ["От", "From"],
  ["До", "To"],
  ["Набор открыт", "Open for players"],
  // Room chat
  // Game vote aside
  ["Проголосовали", "Votes cast"],
  ["Все выбрали", "Everyone voted"],
  ["Ани", "Anya"],
  ["Макса", "Max"],
  ["Ильи", "Ilya"],
  ["Леры", "Lera"],
  ["Кати", "Katya"],
  ["Саши", "Sasha"],
  ["Ваш голос за", "You voted for"],
  ["Есть у всех:", "Everyone owns"],
  ["игра", "game"],
  ["игры", "games"],
  ["игр", "games"],
  ["голос", "vote"],
  ["голоса", "votes"],
  ["голосов", "votes"],
  ["Есть не у всех", "Some players don’t own this"],
  ["Свернуть", "Minimize"],
  ["Ещё", "Show more"],
  ["Нет у", "Not owned by"],
  ["Случайная игра ·", "Random game ·"],
  ["Слышу голос", "Voice detected"],
  ["· только у вас", "· only you can hear this"],
  // Reactions and leaving
  ["Выйти", "Leave"],
  // Page shell
  ["Перейти в другой звонок?", "Switch calls?"],
  ["Сначала завершите текущий звонок", "End your current call first"],
  ["Не удалось войти", "Couldn’t join"],
  ["Аккаунт Леры", "Lera’s account"],
  ["Подключаем голосовой модуль…", "Loading voice chat…"],
  ["Звонок по коду", "Join by code"],
  ["Игра ·", "Game ·"],
  ["Текущий звонок «", "Your current call “"],
  ["» завершится. В новый звонок вы войдёте с выключенным микрофоном.", "” will end. You’ll join the new call with your microphone muted."],
  ["Скрытая библиотека Макса", "Make Max’s library private"],
  ["Голос Макса за Lethal Company", "Max votes for Lethal Company"],
  ["Русский · 18+ · Демо", "Russian · 18+ · Demo"],
  // Room details and notifications
  ["Набор закрыт", "Closed to new players"],
  ["Создатель лобби", "Lobby creator"],
  ["Мест нет", "Full"],
  ["С оценками", "Rated players"],
  ["Закрыть набор", "Stop recruiting"],
  ["Открыть набор", "Resume recruiting"],
  // Persona names, seats and person labels
  [", говорит", ", speaking"],
  ["(вы)", "(you)"],
  ["Заглушён у вас", "Muted for you"],
  // Voice module
  ["Откройте приложение MORVAST и проверьте сеть.", "Open the MORVAST app and check your connection."],
  ["Участник", "Player"],
  ["Организатор", "Host"],
  ["Микрофон включён · вы одни", "Microphone on · you’re alone"],
  ["Вход по второму коду", "Join with the second code"],
  ["Демо-карточки", "Demo cards"],
  ["Вернуться", "Back"],
  ["Закрытый тест", "Closed test"],
  ["Используйте личный файл player. Вход в ленту не подключает к голосу.", "Use your personal player file. Opening the feed doesn’t connect you to voice chat."],
  ["Выберите файл приглашения MORVAST в формате TXT.", "Choose a MORVAST invitation in TXT format."],
  // Profile editor
  ["Проверьте имя и возраст от 18 до 99 лет.", "Check your name and enter an age from 18 to 99."],
  [STEAM_LINK_ERROR, `Enter a SteamID64 or a ${steamCommunityHost}/id/… or /profiles/… link.`],
  // Person card and volume
  ["Громкость ·", "Volume ·"],
  ["Заглушить у себя", "Mute for me"],
  ["Участник ·", "Player ·"],
  ["Указан участником ·", "Provided by the player ·"],
  // Voice service error messages
  [BLOCKED_ACCESS_TEXT, `Access blocked. To appeal, email ${supportEmail}.`],
  // Demo rooms and demo directory messages
  // Demo groups and demo direct messages
  ["Общий", "General"],
  // Messaging directory, group channel, microphone messages
  ["участника", "members"],
  ["Вы ·", "You ·"],
  ["Сборы", "Meetups"],
  ["Написать в #", "Message #"],
  [", микрофон выключен", ", microphone muted"],
  // Gender labels and welcome gate
  ["Мужской", "Male"],
  ["Женский", "Female"],
  ["Другой", "Other"],
  ["Не указывать", "Prefer not to say"],
  ["Закрытый тест доступен с 18 лет. Укажите возраст от 18 до 99 лет.", "The closed test is for adults only. Enter an age from 18 to 99."],
  ["Выберите вариант в поле «Пол».", "Select an option under Gender."],
  ["Давайте познакомимся", "Let’s get to know you"],
  ["Лет", "Years"],
  ["Нажимая «Продолжить», вы принимаете", "By selecting “Continue”, you agree to the"],
  ["условия использования", "Terms and Conditions"],
  [". Прочтите", ". Read the"],
  ["политику конфиденциальности", "Privacy Policy"],
  ["Не указан", "Unspecified"],
  // Appearance panel
  // Game list folding and game search
  ["Скрыть список", "Collapse"],
  ["Название игры или Steam AppID", "Game name or Steam AppID"],
  // Messaging errors, pictures and message log
  ["Загрузить изображение", "Load image"],
  ["Прочитано участником группы", "Read by a group member"],
  ["Вниз", "Latest"],
  // Groups and conversations
  ["Новый диалог", "New chat"],
  // Room purposes
  ["Найти компанию", "Find a group"],
  ["Найти друга", "Make a friend"],
  ["Найти пару", "Find a date"],
  ["Знакомство", "Meet people"],
  // View switch, ratings, table headings, pages
  ["Оценок", "Ratings"],
  ["Комнат", "Rooms"],
  ["Цель встречи", "Looking for"],
  // Recruiting, group settings, guests
  ["Настроить набор", "Manage recruitment"],
  ["Комната в подборе", "Room listed"],
  ["Снять права", "Remove admin"],
  ["Для участников группы", "For group members"],
  // Gifts
  // Vote aside sections and Steam collections
  ["Умный подбор", "Smart picks"],
  ["Скидки Steam", "Steam deals"],
  ["Кооп-новинки", "New co-op games"],
  ["Есть голоса", "Voted for"],
  ["Игра комнаты", "Room pick"],
  ["В избранном", "Favorite"],
  ["По размеру", "Party size"],
  // Interest matching
  ["Общие", "General"],
  ["По интересам", "For you"],
  ["Подбор комнат", "Room recommendations"],
  ["Укажите ссылку Steam или SteamID64 в профиле MORVAST.", "Add a Steam link or SteamID64 to your MORVAST profile."],
  ["Проверьте ссылку Steam или SteamID64 в профиле MORVAST.", "Check the Steam link or SteamID64 in your MORVAST profile."],
  ["Отметьте предпочитаемые игры в профиле MORVAST.", "Select favorite games in your MORVAST profile."],
  ["Комнаты · демо", "Demo rooms"],
  // Invitations, Steam friends, room codes
  ["Добавить по коду", "Invite by code"],
  ["Пригласить ещё", "Invite another friend"],
  ["Присоединяйся к звонку MORVAST! Живые комнаты → Войти по коду", "Join my MORVAST call! Live rooms → Join by room code"],
  ["Один вход в течение 10 минут, пока вы в звонке. Другу нужен свой доступ к закрытому тесту. В «Живых комнатах» выберите «Войти по коду».", "One use within 10 minutes while you are in the call. Your friend needs their own test access. In Live rooms, choose Join by room code."],
  ["Войти по коду", "Join by room code"],
  // Demo notes of ratings and reports
  ["Демо · оценка на время просмотра", "Demo · rating preview"],
  ["Демо · жалоба не отправлена", "Demo · report not submitted"],
  ["Демо · оценки и жалобы не отправляются", "Demo · ratings and reports are not submitted"],
  // Direct calls
  ["Личный звонок", "Private call"],
  ["Оценить или пожаловаться", "Rate or report"],
  // Window bar
  ["Свернуть окно", "Minimize window"],
  ["Восстановить окно", "Restore window"],
  ["Развернуть окно", "Maximize window"],
  ["Закрыть окно", "Close window"],
  // Link safety
  ["ВКонтакте", "VK"],
  ["Одноклассники", "OK"],
];

/** Builds the lookup, refusing a key that occurs twice so that no entry can silently shadow another. */
export function buildTable(entries: ReadonlyArray<readonly [string, string]>): ReadonlyMap<string, string> {
  const table = new Map<string, string>();
  for (const [russian, english] of entries) {
    if (table.has(russian)) throw new Error(`Duplicate translation key: ${russian}`);
    table.set(russian, english);
  }
  return table;
}

const table = buildTable(TRANSLATION_ENTRIES);

/** The English text for a Russian key, or undefined when the table has no such key. */
export function englishText(russian: string): string | undefined {
  return table.get(russian);
}
