import { useState } from "preact/hooks";
import { ArrowRight, ShieldCheck } from "lucide-preact";
import { translate } from "../i18n";
import { ModalDialog } from "../components/modalDialog";
import { gameLinkExample, platformHosts } from "./linkPlatforms";
import { matchingPlatforms } from "./linkSafety";

const SAFETY_TITLE = "Безопасность и ссылки";

/** The search over the allowed platforms and their domains. */
export function DomainSearch() {
  const [query, setQuery] = useState("");
  const matches = matchingPlatforms(query);
  return (
    <div class="stack">
      <input
        class="safetyFilter"
        type="search"
        aria-label={translate("Поиск")}
        value={query}
        onInput={(event) => setQuery(event.currentTarget.value)}
      />
      <p role="status">{`${matches.length} / ${platformHosts.size}`}</p>
      {matches.length > 0 ? (
        <dl aria-label={translate("Домены")}>
          {matches.map((name) => (
            <div key={name}>
              <dt>{translate(name)}</dt>
              <dd>
                {(platformHosts.get(name) ?? []).join(" · ")}
                {name === "Steam" && (
                  <span class="steamExample">{` · ${translate("Пример ссылки на игру")} · ${gameLinkExample}`}</span>
                )}
              </dd>
            </div>
          ))}
        </dl>
      ) : (
        <p class="safetyEmpty">{translate("Ничего не найдено")}</p>
      )}
    </div>
  );
}

function SafetyPage() {
  return (
    <div class="safetyPage">
      <div class="safetyAdvice">
        <strong>{translate("В голосовом чате и переписке")}</strong>
        <p>
          {translate(
            "Не устанавливайте «античит» или мод по просьбе собеседника. Никому не сообщайте коды Steam Guard и не сканируйте QR-коды для входа.",
          )}
        </p>
      </div>
      <p class="safetyReport">
        {translate(
          "Если вас торопят или просят деньги, нажмите правой кнопкой на аватар и выберите «Пожаловаться» → «Мошенничество».",
        )}
      </p>
      <h3>{translate("Разрешённые ссылки")}</h3>
      <p>
        {translate(
          "Можно отправлять прямые ссылки на профили, публикации, каналы и игры. Используйте HTTPS или адрес без префикса. Даже на знакомом сайте встречаются мошенники.",
        )}
      </p>
      <p>
        {translate("Если адрес или формат ссылки не разрешён, вместо сообщения и вложения появится «Ссылка заблокирована».")}
      </p>
      <DomainSearch />
    </div>
  );
}

/** The safety notice: a compact link or the full card; either opens the safety page. */
export function SafetyNotice({ compact = false }: { compact?: boolean }) {
  const [open, setOpen] = useState(false);
  const label = translate(SAFETY_TITLE);
  return (
    <>
      {compact ? (
        <button type="button" class="plain safetyLink" aria-label={label} aria-haspopup="dialog" onClick={() => setOpen(true)}>
          <ShieldCheck aria-hidden="true" />
          {label}
        </button>
      ) : (
        <button type="button" class="safetyNotice" aria-label={label} aria-haspopup="dialog" onClick={() => setOpen(true)}>
          <ShieldCheck aria-hidden="true" />
          <span>
            <strong>{translate("Будьте начеку")}</strong>
            <span>{translate("Не открывайте незнакомые ссылки и не скачивайте файлы из чата.")}</span>
            <span>
              {translate("Разрешённые ссылки")}
              <ArrowRight aria-hidden="true" />
            </span>
          </span>
        </button>
      )}
      {open && (
        <ModalDialog title={label} width="safety" close={() => setOpen(false)}>
          <SafetyPage />
        </ModalDialog>
      )}
    </>
  );
}
