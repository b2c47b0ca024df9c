import { Bell, MessagesSquare, Users } from "lucide-preact";
import { translate } from "../i18n";

export type Tab = "home" | "groups" | "messages" | "lobby";

function RoomsIcon() {
  return (
    <svg
      viewBox="0 0 32 32"
      fill="none"
      stroke="currentColor"
      stroke-width="2.4"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      <rect x="4" y="6" width="14" height="20" rx="3" transform="rotate(-16 11 16)" />
      <path d="m19 4 9 3q3 1 2 4l-5 14q-1 3-4 2" />
    </svg>
  );
}

export interface NavigationBarProps {
  tab: Tab;
  /** The groups button stays highlighted during a group channel call shown on the lobby tab. */
  groupCall: boolean;
  showTab: (tab: Tab) => void;
  openAlerts: () => void;
}

export function NavigationBar({ tab, groupCall, showTab, openAlerts }: NavigationBarProps) {
  const current = (own: Tab) => (tab === own ? "page" : undefined);
  const groupsLabel = translate("Группы");
  const messagesLabel = translate("Личные сообщения");
  return (
    <nav aria-label={translate("Навигация")}>
      <button
        type="button"
        class={tab === "home" ? "selected" : undefined}
        aria-label={translate("Комнаты")}
        aria-current={current("home")}
        onClick={() => showTab("home")}
      >
        <RoomsIcon />
      </button>
      <button
        type="button"
        class={tab === "groups" || (tab === "lobby" && groupCall) ? "selected" : undefined}
        aria-label={groupsLabel}
        title={groupsLabel}
        aria-current={current("groups")}
        onClick={() => showTab("groups")}
      >
        <Users aria-hidden="true" />
      </button>
      <button
        type="button"
        class={tab === "messages" ? "selected" : undefined}
        aria-label={messagesLabel}
        title={messagesLabel}
        aria-current={current("messages")}
        onClick={() => showTab("messages")}
      >
        <MessagesSquare aria-hidden="true" />
      </button>
      <button type="button" aria-label={translate("Уведомления")} onClick={openAlerts}>
        <Bell aria-hidden="true" />
      </button>
    </nav>
  );
}
