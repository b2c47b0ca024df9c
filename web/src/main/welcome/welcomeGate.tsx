import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { ArrowRight } from "lucide-preact";
import { translate } from "../i18n";
import { usePreference } from "../preferences";
import { AppearancePanel } from "../appearance/appearancePanel";
import { Brand } from "../components/brand";
import { openLegalPage } from "../platform/legal";
import { SAVE_ERROR, WELCOME_KEY, checkWelcomeForm, genderLabels, parseWelcomeRecord, welcomeRecordText } from "./welcomeRecord";

function WelcomeForm({ save }: { save: (text: string) => void }) {
  const [ageText, setAgeText] = useState("");
  const [gender, setGender] = useState("");
  // Held in Russian and translated when shown, so a language change reaches it.
  const [error, setError] = useState("");

  const submit = (event: Event) => {
    event.preventDefault();
    const checked = checkWelcomeForm(ageText, gender);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    try {
      save(welcomeRecordText(checked));
    } catch {
      setError(SAVE_ERROR);
    }
  };

  return (
    <main class="welcome">
      {/* The form's own checks speak, in the page's language; the engine's would stop a fraction, an empty
          field or no gender with a bubble of its own. */}
      <form class="stack" noValidate onSubmit={submit}>
        <div class="welcomeHeader">
          <Brand />
          <AppearancePanel compact />
        </div>
        <h1>{translate("Давайте познакомимся")}</h1>
        <p>
          {translate(
            "Закрытый тест для игроков от 18 лет. Возраст и выбор пола сохранятся на устройстве и при входе по приглашению поступят на сервер. Пол не виден другим игрокам.",
          )}
        </p>
        <div class="profileGrid">
          <label>
            <span>{translate("Возраст")}</span>
            <input
              type="number"
              name="age"
              required
              placeholder={translate("Лет")}
              value={ageText}
              onInput={(event) => setAgeText(event.currentTarget.value)}
            />
          </label>
          <label>
            <span>{translate("Пол")}</span>
            <select name="gender" required value={gender} onChange={(event) => setGender(event.currentTarget.value)}>
              <option value="" disabled>
                {translate("Выберите")}
              </option>
              {genderLabels.map(([value, label]) => (
                <option key={value} value={value}>
                  {translate(label)}
                </option>
              ))}
            </select>
          </label>
        </div>
        <small>
          {translate("Нажимая «Продолжить», вы принимаете")}{" "}
          <button type="button" class="plain yellow" onClick={() => void openLegalPage("terms")}>
            {translate("условия использования")}
          </button>
          {translate(". Прочтите")}{" "}
          <button type="button" class="plain yellow" onClick={() => void openLegalPage("privacy")}>
            {translate("политику конфиденциальности")}
          </button>
          .
        </small>
        {error && (
          <p role="alert" class="pink">
            {translate(error)}
          </p>
        )}
        <button type="submit" class="gold">
          {translate("Продолжить")}
          <ArrowRight aria-hidden="true" />
        </button>
      </form>
    </main>
  );
}

/** Lets the content through only while a valid welcome record is stored; checks again on every change. */
export function WelcomeGate({ children }: { children: ComponentChildren }) {
  const [stored, save] = usePreference(WELCOME_KEY);
  if (parseWelcomeRecord(stored)) return <>{children}</>;
  return <WelcomeForm save={save} />;
}
