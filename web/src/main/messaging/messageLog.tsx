import type { RefObject, VNode } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { Check, CheckCheck, Image as ImageIcon } from "lucide-preact";
import { translate } from "../i18n";
import { ModalDialog } from "../components/modalDialog";
import { showText } from "../links/linkSafety";
import { useLazyPicture, type RemoteReference } from "../pictures/pictureViews";
import { clockText, dayKey, dayLabel, fullDateText } from "./dayLabel";

export interface Line {
  id: number;
  mine: boolean;
  seen: boolean;
  name: string;
  text: string;
  photo?: string;
  created?: number;
  time?: string;
  portrait?: VNode;
  context?: (event: MouseEvent) => void;
}

export interface MessageLogProps {
  lines: readonly Line[];
  group: boolean;
  label: string;
  remote?: RemoteReference;
  onRead?: (ids: number[]) => Promise<unknown>;
  onOlder?: () => Promise<unknown>;
  empty?: VNode;
}

export const FIRST_WINDOW = 60;
export const WINDOW_STEP = 40;
const AT_BOTTOM_PX = 25;
const READ_TICK_MS = 500;
const CLOCK_TICK_MS = 60_000;
const READ_THRESHOLDS = [...Array.from({ length: 11 }, (_, i) => i * 0.05), 0.6, 0.8, 1];

export function ReadReceipt({ seen, group }: { seen: boolean; group: boolean }) {
  const label = translate(seen ? (group ? "Прочитано участником группы" : "Прочитано") : "Не прочитано");
  return (
    <span class="receipt" role="img" aria-label={label} title={label}>
      {seen ? <CheckCheck aria-hidden="true" /> : <Check aria-hidden="true" />}
    </span>
  );
}

function PictureMessage({ line, remote, open }: { line: Line; remote?: RemoteReference; open: (url: string) => void }) {
  const picture = useLazyPicture(remote, line.photo ?? "", line.id);
  const target = picture.target as RefObject<HTMLButtonElement>;
  if (picture.url) {
    const url = picture.url;
    return (
      <button type="button" ref={target} class="plain sentPicture" data-loaded="" aria-label={translate("Открыть изображение")} onClick={() => open(url)}>
        <img src={url} alt={translate("Изображение")} />
      </button>
    );
  }
  return (
    <button type="button" ref={target} class="plain sentPicture" aria-label={translate("Загрузить изображение")} onClick={picture.reload}>
      <ImageIcon aria-hidden="true" />
      {picture.url === "" && translate("Повторить")}
    </button>
  );
}

function LineView({ line, group, remote, open }: { line: Line; group: boolean; remote?: RemoteReference; open: (url: string) => void }) {
  const unread = !line.mine && !line.seen;
  return (
    <div
      class={line.mine ? "line mine" : "line"}
      data-message-id={line.id}
      data-unread={unread ? "" : undefined}
      onContextMenu={line.context}
    >
      {line.portrait}
      <div class="bubble">
        {group && !line.mine && <b>{line.name}</b>}
        {line.photo && <PictureMessage line={line} remote={remote} open={open} />}
        <p>
          {showText(line.text)}
          <time title={line.created !== undefined ? fullDateText(line.created) : undefined}>
            {line.created !== undefined ? clockText(line.created) : (line.time ?? "")}
          </time>
          {line.mine && <ReadReceipt seen={line.seen} group={group} />}
        </p>
      </div>
    </div>
  );
}

interface DayBlock {
  /** The day, and how many blocks of that day came before: it stays while the window of lines moves. */
  key: string;
  lines: Line[];
}

function dayBlocks(lines: readonly Line[]): DayBlock[] {
  const blocks: DayBlock[] = [];
  const seen = new Map<string, number>();
  let day: string | undefined;
  for (const line of lines) {
    const lineDay = dayKey(line.created);
    if (lineDay !== day || blocks.length === 0) {
      const before = seen.get(lineDay) ?? 0;
      seen.set(lineDay, before + 1);
      blocks.push({ key: `${lineDay}#${before}`, lines: [] });
    }
    day = lineDay;
    blocks[blocks.length - 1].lines.push(line);
  }
  return blocks;
}

function useClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function distanceFromTop(line: HTMLElement, log: HTMLElement): number {
  return line.getBoundingClientRect().top - log.getBoundingClientRect().top;
}

function overlaps(a: DOMRect, b: DOMRect): boolean {
  return a.bottom > b.top && a.top < b.bottom && a.right > b.left && a.left < b.right;
}

// Reports the others' unread lines that the user can actually see: enough of the line in view, the page
// visible and focused, no dialog over it, pictures loaded, one report at a time. The watch is built again
// whenever the rendered lines change, so it never watches elements that are gone.
function useReadTracking(log: RefObject<HTMLDivElement | null>, renderedKey: string, onRead: MessageLogProps["onRead"], paused: boolean) {
  const report = useRef(onRead);
  report.current = onRead;
  useEffect(() => {
    const root = log.current;
    if (!root || !report.current || paused) return;
    const readVisible = new Set<Element>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const needed = Math.min(entry.boundingClientRect.height / 2, 0.45 * (entry.rootBounds?.height ?? root.clientHeight));
          if (entry.isIntersecting && entry.intersectionRect.height >= needed) readVisible.add(entry.target);
          else readVisible.delete(entry.target);
        }
      },
      { root, threshold: READ_THRESHOLDS },
    );
    root.querySelectorAll(".line[data-unread]").forEach((line) => observer.observe(line));
    let inFlight = false;
    const timer = setInterval(() => {
      const send = report.current;
      if (!send || inFlight || readVisible.size === 0 || document.hidden || !document.hasFocus()) return;
      if (document.querySelector("dialog[open]")) return;
      const box = root.getBoundingClientRect();
      const ids = [...readVisible]
        .filter((line) => line.isConnected && overlaps(line.getBoundingClientRect(), box))
        .filter((line) => !line.querySelector(".sentPicture") || line.querySelector(".sentPicture[data-loaded]"))
        .map((line) => Number((line as HTMLElement).dataset.messageId));
      if (ids.length === 0) return;
      inFlight = true;
      send(ids)
        .catch(() => undefined)
        .finally(() => {
          inFlight = false;
        });
    }, READ_TICK_MS);
    return () => {
      clearInterval(timer);
      observer.disconnect();
    };
  }, [log, renderedKey, paused]);
}

export function MessageLog({ lines, group, label, remote, onRead, onOlder, empty }: MessageLogProps) {
  const log = useRef<HTMLDivElement>(null);
  const [count, setCount] = useState(FIRST_WINDOW);
  const [atBottom, setAtBottom] = useState(true);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [largePicture, setLargePicture] = useState("");
  // The line that must stay put while earlier lines appear above it, until the larger window has rendered.
  const anchor = useRef<{ id: number; distance: number; until: number } | undefined>(undefined);
  const newestSeen = useRef<number | undefined>(undefined);
  const atBottomNow = useRef(true);
  const now = useClock();

  const shown = lines.slice(-count);
  const firstId = shown[0]?.id;
  const newest = shown[shown.length - 1];

  const lineElement = (id: number) => log.current?.querySelector<HTMLElement>(`[data-message-id="${id}"]`) ?? null;

  useLayoutEffect(() => {
    const element = log.current;
    if (!element) return;
    const kept = anchor.current;
    if (kept) {
      if (count >= kept.until) anchor.current = undefined;
      const line = lineElement(kept.id);
      if (line) element.scrollTop += distanceFromTop(line, element) - kept.distance;
    } else if (atBottomNow.current || (newest?.mine && newest.id > (newestSeen.current ?? -Infinity))) {
      element.scrollTop = element.scrollHeight;
      atBottomNow.current = true;
      setAtBottom(true);
    }
    newestSeen.current = newest?.id;
  }, [firstId, newest?.id, count, lines.length]);

  const showEarlier = async () => {
    if (loadingOlder) return;
    const element = log.current;
    const first = firstId !== undefined ? lineElement(firstId) : null;
    if (element && first && firstId !== undefined) {
      anchor.current = { id: firstId, distance: distanceFromTop(first, element), until: count + WINDOW_STEP };
    }
    setLoadingOlder(true);
    try {
      if (lines.length <= count && onOlder) await onOlder();
    } catch {
      // The owner shows its own error line.
    } finally {
      setCount((value) => value + WINDOW_STEP);
      setLoadingOlder(false);
    }
  };

  const onScroll = () => {
    const element = log.current;
    if (!element) return;
    const bottom = element.scrollHeight - element.scrollTop - element.clientHeight < AT_BOTTOM_PX;
    atBottomNow.current = bottom;
    setAtBottom(bottom);
  };

  // The rendered window (its ends and size, ids only grow) and the unread lines in it.
  const unread = shown.filter((line) => !line.mine && !line.seen).map((line) => line.id);
  useReadTracking(log, `${firstId}-${newest?.id}-${shown.length}:${unread.join(",")}`, onRead, largePicture !== "");

  return (
    <div class="logFrame">
      <div class="history" role="log" aria-label={label} ref={log} onScroll={onScroll}>
        {(lines.length > count || onOlder) && (
          <button type="button" class="previous" disabled={loadingOlder} onClick={() => void showEarlier()}>
            {translate("Показать предыдущие сообщения")}
          </button>
        )}
        {lines.length === 0
          ? empty
          : dayBlocks(shown).map((block) => (
              <div class="dayBlock" key={block.key}>
                <span class="dateTag">{dayLabel(block.lines[0].created, now)}</span>
                {block.lines.map((line) => (
                  <LineView key={line.id} line={line} group={group} remote={remote} open={setLargePicture} />
                ))}
              </div>
            ))}
      </div>
      {!atBottom && (
        <button
          type="button"
          class="jumpLatest"
          onClick={() => {
            const element = log.current;
            if (element) element.scrollTop = element.scrollHeight;
          }}
        >
          {`${translate("Вниз")} ↓`}
        </button>
      )}
      {largePicture && (
        <ModalDialog title={translate("Изображение")} width="photo" close={() => setLargePicture("")}>
          <img class="fullPhoto" src={largePicture} alt={translate("Изображение")} />
        </ModalDialog>
      )}
    </div>
  );
}
