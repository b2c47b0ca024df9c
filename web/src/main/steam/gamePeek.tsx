// The game panel: a hover preview of a game's icon, and the actions panel of its row's context menu.
import type { JSX } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { ExternalLink, Vote } from "lucide-preact";
import { AnchoredPopover } from "../components/anchoredPopover";
import { GameIcon } from "../catalogue/gameViews";
import { gameName } from "../catalogue/games";
import { currentLanguage, translate } from "../i18n";
import { gameBlurbs } from "./gameBlurbs";
import { cachedGamePreview, type GamePreviewData } from "./gamePreview";
import { steamStore } from "./steamStore";

export const HOVER_DELAY_MS = 180;

/** Body of the hover panel: the description and up to three screenshots. */
export function GamePreview({ id }: { id: number }) {
  const [preview, setPreview] = useState<GamePreviewData | undefined>(undefined);
  const [failed, setFailed] = useState<readonly string[]>([]);
  const language = currentLanguage();

  useEffect(() => {
    // An answer counts only while this view still shows the game it asked for.
    let current = true;
    setPreview(undefined);
    setFailed([]);
    void cachedGamePreview(id).then((answer) => {
      if (current) setPreview(answer);
    });
    return () => {
      current = false;
    };
  }, [id, language]);

  const name = gameName(id);
  const blurb = gameBlurbs.get(id);
  const shown = preview?.images.filter((address) => !failed.includes(address)) ?? [];
  return (
    <>
      <p>{blurb ? translate(blurb) : preview?.text || name}</p>
      <div class="screens">
        {preview === undefined && <small>{translate("Загружаем из Steam…")}</small>}
        {shown.map((address) => (
          <img
            key={address}
            src={address}
            referrerpolicy="no-referrer"
            alt={`${name} ${translate("· кадр")} ${preview!.images.indexOf(address) + 1}`}
            onError={() => setFailed((list) => (list.includes(address) ? list : [...list, address]))}
          />
        ))}
        {preview !== undefined && shown.length === 0 && <small>{translate("Скриншоты Steam сейчас недоступны")}</small>}
      </div>
    </>
  );
}

interface Peek {
  id: number;
  anchor: HTMLElement;
  preview: boolean;
  canVote: boolean;
}

export interface RowHandlers {
  onContextMenu: (event: MouseEvent) => void;
  onKeyDown: (event: KeyboardEvent) => void;
}

export interface GamePeek {
  /** Handlers to spread on a game row. */
  row: (id: number, canVote?: boolean) => RowHandlers;
  /** The game's icon, with the hover preview. */
  icon: (id: number) => JSX.Element;
  panel: JSX.Element | null;
}

/** The game panel of a list of games; `vote` is called with the app id by the panel's "Голосовать". */
export function useGamePeek(vote: (appId: number) => void): GamePeek {
  const [peek, setPeek] = useState<Peek | null>(null);
  const [storeFailed, setStoreFailed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const peekNow = useRef(peek);
  peekNow.current = peek;

  const cancelTimer = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
  };
  const close = () => {
    cancelTimer();
    setStoreFailed(false);
    setPeek(null);
  };
  useEffect(() => cancelTimer, []);

  const openActions = (id: number, anchor: HTMLElement, canVote: boolean) => {
    cancelTimer();
    setStoreFailed(false);
    setPeek({ id, anchor, preview: false, canVote });
  };

  const row: GamePeek["row"] = (id, canVote = true) => ({
    onContextMenu: (event) => {
      event.preventDefault();
      openActions(id, event.currentTarget as HTMLElement, canVote);
    },
    onKeyDown: (event) => {
      if (event.key !== "ContextMenu" && !(event.shiftKey && event.key === "F10")) return;
      event.preventDefault();
      openActions(id, event.currentTarget as HTMLElement, canVote);
    },
  });

  const icon: GamePeek["icon"] = (id) => (
    <span
      class="peekTarget"
      onPointerEnter={(event) => {
        if (peekNow.current && !peekNow.current.preview) return;
        const target = event.currentTarget as HTMLElement;
        cancelTimer();
        timer.current = setTimeout(() => {
          timer.current = undefined;
          const anchor = target.closest<HTMLElement>(".gameRow") ?? target;
          setPeek({ id, anchor, preview: true, canVote: false });
        }, HOVER_DELAY_MS);
      }}
      onPointerLeave={() => {
        cancelTimer();
        if (peekNow.current?.preview) setPeek(null);
      }}
    >
      <GameIcon appId={id} />
    </span>
  );

  const openStore = (id: number) => {
    steamStore.store(id).then(close, () => setStoreFailed(true));
  };

  const panel = peek && (
    <AnchoredPopover anchor={peek.anchor} close={close} preview={peek.preview} label={gameName(peek.id)}>
      <div class="peekTitle">
        <GameIcon appId={peek.id} />
        <b>{gameName(peek.id)}</b>
      </div>
      {peek.preview ? (
        <GamePreview id={peek.id} />
      ) : (
        <>
          <button type="button" onClick={() => openStore(peek.id)}>
            <ExternalLink aria-hidden="true" />
            {translate("Перейти в магазин Steam")}
          </button>
          {storeFailed && <small role="alert">{translate("Не удалось открыть магазин.")}</small>}
          <button
            type="button"
            disabled={!peek.canVote}
            onClick={() => {
              const id = peek.id;
              close();
              vote(id);
            }}
          >
            <Vote aria-hidden="true" />
            {translate("Голосовать")}
          </button>
          {!peek.canVote && <small>{translate("Голосование доступно для общих игр.")}</small>}
        </>
      )}
    </AnchoredPopover>
  );

  return { row, icon, panel };
}
