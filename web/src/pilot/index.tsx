// Entry of the voice module, loaded on demand by the main page.
import { useState } from "preact/hooks";
import { Room, type RoomOptions } from "livekit-client";
import { Lock, X } from "lucide-preact";
import { translate } from "../main/i18n";
import { Brand } from "../main/components/brand";
import { PREFERENCE_DEFAULTS, readPreference, roomViewOf } from "../main/preferences";
import { liveLogin, type ServiceAccess } from "../main/service/serviceClient";
import { ServiceError } from "../main/service/serviceErrors";
import type { VoiceModuleProps } from "../load/voiceModuleProps";
import { EntryForm } from "./entryForm";
import { LiveSocialPage } from "./social/liveSocialPage";
import "./pilot.css";

const roomOptions: RoomOptions = { adaptiveStream: true, dynacast: true };

export function createRoom(): Room {
  return new Room(roomOptions);
}

type Phase = "idle" | "joining";

const LOGIN_FAILED = "Откройте приложение MORVAST и проверьте сеть.";

function ModeLabel({ live }: { live: boolean }) {
  return (
    <span class="pilotLabel">
      <Lock aria-hidden="true" />
      {`${translate(live ? "Живые комнаты" : "Закрытый тест")} · 18+`}
    </span>
  );
}

/** The voice module: the live entry and login, the live messaging tabs, and the way back to the home tab. */
export function VoiceModule({ mode, close, tab, navigation, accountMenu, setAlias }: VoiceModuleProps) {
  const [access, setAccess] = useState<ServiceAccess | undefined>(undefined);
  const [phase, setPhase] = useState<Phase>("idle");
  const [message, setMessage] = useState("");
  const [code, setCode] = useState("");
  const live = mode === "live";
  const social = access !== undefined && (tab === "groups" || tab === "messages");

  const login = async (name: string) => {
    if (phase !== "idle") return;
    setMessage("");
    setPhase("joining");
    try {
      const tableView = roomViewOf(readPreference("view", PREFERENCE_DEFAULTS.view)) === "table";
      const result = await liveLogin(code.trim().toUpperCase(), name, tableView);
      setAccess(result.access);
      setAlias(result.access.name);
      setCode("");
    } catch (error) {
      setMessage(error instanceof ServiceError ? error.message : translate(LOGIN_FAILED));
    } finally {
      setPhase("idle");
    }
  };

  return (
    <div class="pilot" data-mode={mode}>
      <div class="accountDock">{accountMenu}</div>
      {access && navigation}
      {access && tab !== "home" && (
        <header>
          <Brand />
          <ModeLabel live />
          <span class="ml-auto">{access.name}</span>
        </header>
      )}
      {social && <LiveSocialPage key={tab} access={access} groups={tab === "groups"} calls={{}} callBusy={phase !== "idle"} />}
      <div class="callView" hidden={social}>
        <header>
          <Brand />
          <ModeLabel live={live} />
          {access && <span class="ml-auto">{access.name}</span>}
          <button type="button" class="round" aria-label={translate("Закрыть")} title={translate("Закрыть")} onClick={close}>
            <X aria-hidden="true" />
          </button>
        </header>
        {live && !access && (
          <EntryForm joining={phase === "joining"} code={code} setCode={setCode} setMessage={setMessage} submit={(name) => void login(name)} />
        )}
      </div>
      {message && (
        <div class="toast" role="alert">
          {message}
        </div>
      )}
    </div>
  );
}
