import { Check, Languages, Moon, Sun } from "lucide-preact";
import { translate } from "../i18n";
import { PREFERENCE_DEFAULTS, usePreference } from "../preferences";
import { openLegalPage } from "../platform/legal";

const LANGUAGES = [
  { code: "ru", full: "Русский", compact: "RU" },
  { code: "en", full: "English", compact: "EN" },
] as const;

const THEMES = [
  { value: "dark", name: "Тёмная", Icon: Moon },
  { value: "light", name: "Светлая", Icon: Sun },
] as const;

// A refused write leaves the choice as it was and shows nothing.
function quietly(write: (value: string) => void, value: string): void {
  try {
    write(value);
  } catch {
    // The choice simply does not take effect.
  }
}

function LanguageGroup({ compact }: { compact: boolean }) {
  const [language, setLanguage] = usePreference("language", PREFERENCE_DEFAULTS.language);
  return (
    <div class="languages" role="group" aria-label={translate("Язык")}>
      {LANGUAGES.map(({ code, full, compact: short }) => {
        const pressed = language === code;
        return (
          <button key={code} type="button" lang={code} aria-pressed={pressed} onClick={() => quietly(setLanguage, code)}>
            {compact ? short : full}
            {!compact && pressed && <Check aria-hidden="true" />}
          </button>
        );
      })}
    </div>
  );
}

function ThemeToggle() {
  const [theme, setTheme] = usePreference("theme", PREFERENCE_DEFAULTS.theme);
  const light = theme === "light";
  const target = light ? "Тёмная" : "Светлая";
  return (
    <button
      type="button"
      class="round"
      title={translate(target)}
      aria-label={`${translate("Тема")} · ${translate(target)}`}
      onClick={() => quietly(setTheme, light ? "dark" : "light")}
    >
      {light ? <Moon aria-hidden="true" /> : <Sun aria-hidden="true" />}
    </button>
  );
}

function ThemeGroup() {
  const [theme, setTheme] = usePreference("theme", PREFERENCE_DEFAULTS.theme);
  return (
    <div class="themes" role="group" aria-label={translate("Тема")}>
      {THEMES.map(({ value, name, Icon }) => {
        const pressed = theme === value;
        return (
          <button key={value} type="button" aria-pressed={pressed} onClick={() => quietly(setTheme, value)}>
            <span class={`sample ${value}`} aria-hidden="true">
              <i />
              <i />
              <i />
            </span>
            <span class="flex items-center gap-2">
              <Icon aria-hidden="true" />
              {translate(name)}
              {pressed && <Check aria-hidden="true" />}
            </span>
          </button>
        );
      })}
    </div>
  );
}

/** Language and theme: compact in the welcome form's header, full in the appearance dialog. */
export function AppearancePanel({ compact = false }: { compact?: boolean }) {
  if (compact) {
    return (
      <div class="quickAppearance">
        <LanguageGroup compact />
        <ThemeToggle />
      </div>
    );
  }
  return (
    <div class="appearance stack">
      <h3 class="flex items-center gap-2">
        <Languages aria-hidden="true" />
        {translate("Язык")}
      </h3>
      <LanguageGroup compact={false} />
      <h3>{translate("Тема")}</h3>
      <ThemeGroup />
      <div class="documents">
        <button type="button" class="plain" onClick={() => void openLegalPage("privacy")}>
          {translate("Политика конфиденциальности")}
        </button>
        <button type="button" class="plain" onClick={() => void openLegalPage("terms")}>
          {translate("Условия использования")}
        </button>
      </div>
    </div>
  );
}
