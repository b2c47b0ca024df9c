// The rooms feed's interest tab: the tab buttons, the notice for every state without a match list, the labels.
import type { JSX } from "preact";
import { useEffect, useState } from "preact/hooks";
import { Gamepad2, Lock, RefreshCw, Sparkles } from "lucide-preact";
import { translate } from "../i18n";
import { normalizeSteamPath, useLocalProfile } from "../profile/profileRecord";
import {
  interestNotices,
  interestView,
  noticeLayout,
  recentInForce,
  type FetchRecord,
  type InterestState,
  type NoticeButton,
} from "./interest";
import { loadRecentGames, openSteamPrivacy, type InterestRoom } from "./recentGames";

export interface InterestMatchingInput<R extends InterestRoom> {
  rooms: readonly R[];
  table: boolean;
  /** The demo recent games stand in while the user has no Steam link. */
  example: boolean;
  openProfile: () => void;
  tabChanged: () => void;
}

export interface InterestMatching<R extends InterestRoom> {
  tabs: JSX.Element;
  notice: JSX.Element | null;
  list: R[];
  /** Translated reason label of a room, or undefined. */
  label: (room: R) => string | undefined;
  reason: ReadonlyMap<string, readonly number[]>;
  example: boolean;
  enabled: boolean;
  /** Whether the user's profile names a Steam profile. */
  linked: boolean;
}

const BUTTON_TEXT: Readonly<Record<NoticeButton, string>> = {
  privacy: "Приватность Steam",
  retry: "Повторить",
  profile: "Открыть профиль",
  general: "К общим комнатам",
};

function InterestNotice(props: { state: InterestState; hasPath: boolean; press: (button: NoticeButton) => void }) {
  const { state, hasPath, press } = props;
  const layout = noticeLayout(state, hasPath);
  const text = interestNotices[state];
  const Icon = layout.icon === "lock" ? Lock : Gamepad2;
  return (
    <div class="room empty interestNotice" role="status">
      <Icon aria-hidden="true" />
      <h2>{translate(text.title)}</h2>
      {layout.body && <p>{translate(text.body)}</p>}
      {layout.buttons.map(({ kind, gold }) => (
        <button key={kind} type="button" class={kind === "general" ? "plain" : gold ? "gold" : undefined} onClick={() => press(kind)}>
          {kind === "retry" && <RefreshCw aria-hidden="true" />}
          {translate(BUTTON_TEXT[kind])}
        </button>
      ))}
    </div>
  );
}

export function useInterestMatching<R extends InterestRoom>(input: InterestMatchingInput<R>): InterestMatching<R> {
  const { rooms, table, example, openProfile, tabChanged } = input;
  const { bio } = useLocalProfile();
  const path = normalizeSteamPath(bio.steam);
  const [flag, setFlag] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [fetched, setFetched] = useState<FetchRecord | undefined>(undefined);
  const inForce = flag && !table;

  useEffect(() => {
    if (!inForce || path === "") {
      setFetched(undefined);
      return;
    }
    // A fetch still running when the tab, the path or the attempt changes is not cancelled, only ignored.
    let current = true;
    void loadRecentGames(path).then((data) => {
      if (current) setFetched({ path, attempt, data });
    });
    return () => {
      current = false;
    };
  }, [inForce, path, attempt]);

  const recent = recentInForce(example, path, fetched, attempt);
  const view = interestView(rooms, inForce, recent, bio.likes);

  const setTab = (on: boolean) => {
    if (on === flag) return;
    setFlag(on);
    tabChanged();
  };
  const press = (button: NoticeButton) => {
    if (button === "privacy") void openSteamPrivacy().catch(() => {});
    else if (button === "retry") setAttempt((n) => n + 1);
    else if (button === "profile") openProfile();
    else setTab(false);
  };

  const tabs = (
    <div class="interestTabs" role="group" aria-label={translate("Подбор комнат")}>
      <button type="button" aria-pressed={!inForce} onClick={() => setTab(false)}>
        {translate("Общие")}
      </button>
      <button
        type="button"
        aria-pressed={inForce}
        title={translate("Сначала три недавние игры, затем предпочитаемые игры из профиля")}
        onClick={() => setTab(true)}
      >
        <Sparkles aria-hidden="true" />
        {translate("По интересам")}
      </button>
    </div>
  );

  return {
    tabs,
    notice: view.notice ? <InterestNotice state={view.notice} hasPath={path !== ""} press={press} /> : null,
    list: view.list,
    label: (room) => {
      const text = view.label(room);
      return text === undefined ? undefined : translate(text);
    },
    reason: view.reason,
    example: example && path === "",
    enabled: inForce,
    linked: path !== "",
  };
}
