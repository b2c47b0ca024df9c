import { useState } from "preact/hooks";
import { STEAM_LINK_ERROR, translate } from "../i18n";
import { usePreference, writePreference } from "../preferences";
import { avatarUrl } from "../../shared/avatar";
import { demoRecentGames, gameName } from "../catalogue/games";
import { GameGrid, GameIcon } from "../catalogue/gameViews";
import { OWN_PERSONA } from "../catalogue/personas";
import { WELCOME_KEY, genderLabels, isGender, parseWelcomeRecord, welcomeRecordText, type Gender } from "../welcome/welcomeRecord";
import { PROFILE_LIMITS, useLocalProfile, normalizeSteamPath, parseProfile, profileText, type ProfileRecord } from "./profileRecord";
import { communityProfileAddress } from "../platform/deploymentSettings";

/** The profile's fields as typed (the Steam field holds the link as written) and the welcome record's gender. */
export interface ProfileForm extends ProfileRecord {
  gender: Gender;
}

export const PROFILE_CHECK_ERROR = "Проверьте имя и возраст от 18 до 99 лет.";
export const PROFILE_SAVE_ERROR = "Не удалось сохранить профиль на устройстве.";

/** What the editor starts with, taken once when the dialog opens. */
export function startingForm(
  bio: ProfileRecord,
  saved: ProfileRecord | null,
  alias: string,
  gender: Gender | undefined,
): ProfileForm {
  return {
    name: saved?.name ?? (alias !== "" ? alias : bio.name),
    age: bio.age,
    country: bio.country,
    about: bio.about,
    likes: [...bio.likes],
    steam: bio.steam ? communityProfileAddress(bio.steam) : "",
    gender: gender ?? "private",
  };
}

/** The record to save, or the Russian text of what is wrong with the form. */
export function checkProfileForm(form: ProfileForm): { record: ProfileRecord } | { error: string } {
  const steam = normalizeSteamPath(form.steam);
  if (form.steam.trim() !== "" && steam === "") return { error: STEAM_LINK_ERROR };
  const record: ProfileRecord = {
    name: form.name.trim(),
    age: form.age,
    country: form.country.trim(),
    about: form.about.trim(),
    likes: form.likes,
    steam,
  };
  if (!parseProfile(profileText(record))) return { error: PROFILE_CHECK_ERROR };
  return { record };
}

export function toggleFavourite(likes: readonly number[], appId: number): number[] {
  return likes.includes(appId) ? likes.filter((game) => game !== appId) : [...likes, appId];
}

export function ProfileEditor({ close, alias }: { close: () => void; alias: string }) {
  const profile = useLocalProfile();
  const [welcomeStored] = usePreference(WELCOME_KEY);
  const [form, setForm] = useState(() =>
    startingForm(profile.bio, profile.saved, alias, parseWelcomeRecord(welcomeStored)?.gender),
  );
  // Kept in the language it was made in until the next submission replaces it.
  const [error, setError] = useState("");
  const update = (change: Partial<ProfileForm>) => setForm((current) => ({ ...current, ...change }));

  const submit = (event: Event) => {
    event.preventDefault();
    const checked = checkProfileForm(form);
    if ("error" in checked) {
      setError(translate(checked.error));
      return;
    }
    try {
      writePreference(WELCOME_KEY, welcomeRecordText({ age: checked.record.age, gender: form.gender }));
      profile.save(checked.record);
    } catch {
      setError(translate(PROFILE_SAVE_ERROR));
      return;
    }
    close();
  };

  return (
    // The editor's own check speaks, in the page's language, before the engine's field checks could.
    <form class="stack editor" noValidate onSubmit={submit}>
      <div class="editFields">
        <div class="stack">
          <div class="identity">
            <select
              class="myGender"
              aria-label={translate("Пол")}
              value={form.gender}
              onChange={(event) => {
                const value = event.currentTarget.value;
                if (isGender(value)) update({ gender: value });
              }}
            >
              {genderLabels.map(([value, label]) => (
                <option key={value} value={value}>
                  {translate(label)}
                </option>
              ))}
            </select>
            <img src={avatarUrl(OWN_PERSONA)} alt="" />
            <div class="min-w-0">
              <h3 class="truncate">
                {form.name}, {form.age ? form.age : "—"}
              </h3>
              <small>{translate("Профиль на этом устройстве · 18+")}</small>
            </div>
          </div>
          <div class="profileGrid">
            <label>
              <span>{translate("Имя")}</span>
              <input
                required
                maxLength={PROFILE_LIMITS.name}
                value={form.name}
                onInput={(event) => update({ name: event.currentTarget.value })}
              />
            </label>
            <label>
              <span>{translate("Возраст")}</span>
              <input
                type="number"
                required
                min={18}
                max={99}
                value={form.age ? String(form.age) : ""}
                onInput={(event) => {
                  const typed = event.currentTarget.value;
                  update({ age: typed.trim() === "" ? 0 : Number(typed) });
                }}
              />
            </label>
          </div>
          <label>
            <span>{translate("Страна")}</span>
            <input
              maxLength={PROFILE_LIMITS.country}
              placeholder={translate("Укажите страну")}
              value={form.country}
              onInput={(event) => update({ country: event.currentTarget.value })}
            />
          </label>
          <label>
            <span>{translate("О себе")}</span>
            <textarea
              rows={3}
              maxLength={PROFILE_LIMITS.about}
              placeholder={translate("Чем увлекаюсь и с кем хочу поиграть")}
              value={form.about}
              onInput={(event) => update({ about: event.currentTarget.value })}
            />
          </label>
          <label>
            <span>{translate("Профиль Steam · необязательно")}</span>
            <input
              maxLength={PROFILE_LIMITS.steamField}
              placeholder={translate("Ссылка Steam или SteamID64")}
              value={form.steam}
              onInput={(event) => update({ steam: event.currentTarget.value })}
            />
          </label>
        </div>
        <div class="stack favoriteGames">
          <h3>{translate("Предпочитаемые игры")}</h3>
          <GameGrid selected={form.likes} pick={(appId) => update({ likes: toggleFavourite(form.likes, appId) })} />
          <h3>{translate("Недавние игры · демо")}</h3>
          <div class="recentIcons">
            {demoRecentGames.map((appId) => (
              <span key={appId} title={gameName(appId)}>
                <GameIcon appId={appId} />
              </span>
            ))}
          </div>
        </div>
      </div>
      <small>
        {translate("Участники звонка видят профиль, кроме пола. В чате и ленте остаётся имя, указанное при входе.")}
      </small>
      {error && (
        <p class="pink" role="alert">
          {error}
        </p>
      )}
      <button type="submit" class="gold">
        {translate("Сохранить профиль")}
      </button>
    </form>
  );
}
