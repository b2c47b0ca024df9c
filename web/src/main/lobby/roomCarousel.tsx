import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { ChevronLeft, ChevronRight } from "lucide-preact";
import { useSystemReducedMotion } from "../components/reducedMotion";
import { translate } from "../i18n";
import {
  FLY_EASING,
  FLY_MS,
  PREVIEW_EASING,
  SNAP_CARD_MS,
  SNAP_EASING,
  SNAP_PREVIEW_MS,
  dotsWindow,
  dragPose,
  flankShape,
  flankTransform,
  flyDistance,
  flyTransform,
  isDrag,
  neighbour,
  releaseStep,
  type Step,
} from "./carouselMotion";

export interface CarouselItem {
  key: string;
}

export interface RoomCarouselProps<T extends CarouselItem> {
  items: readonly T[];
  index: number;
  select: (index: number) => void;
  paused: boolean;
  render: (item: T, preview: boolean) => ComponentChildren;
  empty: ComponentChildren;
  variant?: string;
}

interface Drag {
  pointer: number;
  startX: number;
  dx: number;
  dragging: boolean;
}

function typingTarget(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && target.closest("input, select, textarea") !== null;
}

function anyDialogOpen(): boolean {
  return document.querySelector("dialog[open]") !== null;
}

/** Swipeable room cards with the neighbours peeking at the sides; moves only by the user's steps. */
export function RoomCarousel<T extends CarouselItem>({ items, index, select, paused, render, empty, variant }: RoomCarouselProps<T>) {
  const reduced = useSystemReducedMotion();
  const card = useRef<HTMLElement>(null);
  const prev = useRef<HTMLDivElement>(null);
  const next = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | undefined>(undefined);
  const flying = useRef(false);
  const swallowClick = useRef(false);
  const animations = useRef<Animation[]>([]);
  // Bumped whenever what a running animation was for goes away; a late finish then does nothing.
  const generation = useRef(0);
  const count = items.length;
  const item = items[index] as T | undefined;
  const live = useRef({ count, index, paused, select });
  live.current = { count, index, paused, select };

  const flankElements = (step: Step) => {
    const incoming = step === 1 ? next.current : prev.current;
    const other = step === 1 ? prev.current : next.current;
    return { incoming, other };
  };

  const cancelAnimations = () => {
    for (const animation of animations.current.splice(0)) animation.cancel();
  };

  const clearShaping = () => {
    for (const flank of [prev.current, next.current]) {
      const preview = flank?.querySelector<HTMLElement>(".preview");
      if (!preview) continue;
      preview.removeAttribute("style");
      preview.removeAttribute("data-entering");
      flank?.style.removeProperty("z-index");
    }
  };

  const shape = (step: Step, k: number, duration?: number) => {
    const { incoming, other } = flankElements(step);
    for (const [flank, isIncoming] of [
      [incoming, true],
      [other, false],
    ] as const) {
      const preview = flank?.querySelector<HTMLElement>(".preview");
      if (!flank || !preview) continue;
      const s = flankShape(isIncoming, k);
      flank.style.zIndex = String(s.zIndex);
      if (s.entering) preview.setAttribute("data-entering", "");
      else preview.removeAttribute("data-entering");
      const target = { transform: flankTransform(s), opacity: String(s.opacity) };
      if (duration && typeof preview.animate === "function") {
        const from = getComputedStyle(preview);
        const animation = preview.animate([{ transform: from.transform, opacity: from.opacity }, target], {
          duration,
          easing: PREVIEW_EASING,
          fill: "forwards",
        });
        animations.current.push(animation);
      }
      preview.style.transform = target.transform;
      preview.style.opacity = target.opacity;
    }
  };

  const resetMotion = () => {
    generation.current += 1;
    cancelAnimations();
    clearShaping();
    card.current?.style.removeProperty("transform");
    drag.current = undefined;
    flying.current = false;
  };

  const step = (d: Step) => {
    const { count: c, index: i, paused: p, select: choose } = live.current;
    if (c <= 1 || p || flying.current) return;
    const element = card.current;
    if (reduced || !element || typeof element.animate !== "function") {
      choose(neighbour(i, d, c));
      return;
    }
    flying.current = true;
    const mine = generation.current;
    shape(d, 1, FLY_MS);
    const box = element.getBoundingClientRect();
    const distance = flyDistance(box.left + box.width / 2, window.innerWidth / 2, box.width);
    const from = getComputedStyle(element).transform;
    const flight = element.animate(
      [{ transform: from === "none" ? "none" : from }, { transform: flyTransform(d, distance), opacity: 0 }],
      { duration: FLY_MS, easing: FLY_EASING, fill: "forwards" },
    );
    animations.current.push(flight);
    flight.finished.then(
      () => {
        if (generation.current !== mine) return;
        flying.current = false;
        choose(neighbour(i, d, c));
      },
      () => {
        // Cancelled: the view or its front card changed meanwhile.
      },
    );
  };

  const snapBack = () => {
    const element = card.current;
    if (reduced || !element || typeof element.animate !== "function") {
      clearShaping();
      element?.style.removeProperty("transform");
      return;
    }
    const d = (drag.current?.dx ?? 0) < 0 ? 1 : -1;
    shape(d, 0, SNAP_PREVIEW_MS);
    const mine = generation.current;
    const from = getComputedStyle(element).transform;
    element.style.removeProperty("transform");
    const back = element.animate([{ transform: from }, { transform: "none" }], { duration: SNAP_CARD_MS, easing: SNAP_EASING });
    animations.current.push(back);
    back.finished.then(
      () => {
        if (generation.current === mine) clearShaping();
      },
      () => {},
    );
  };

  const front = item?.key;
  // A step or snap-back still running when the front card or the number of cards changes (a filter set
  // mid-flight) is dropped, so it never selects by an index of the old list.
  useLayoutEffect(() => {
    resetMotion();
  }, [front, count]);
  useEffect(() => () => resetMotion(), []);
  useEffect(() => {
    // A pause (a dialog opening) ends a running drag as a cancel.
    if (!paused || !drag.current) return;
    if (drag.current.dragging) snapBack();
    drag.current = undefined;
  }, [paused]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      if (event.ctrlKey || event.metaKey || event.altKey || live.current.paused || live.current.count <= 1) return;
      if (typingTarget(event.target) || typingTarget(document.activeElement) || anyDialogOpen() || drag.current) return;
      event.preventDefault();
      step(event.key === "ArrowLeft" ? -1 : 1);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (!item) return <div class="carousel">{empty}</div>;

  const cardWidth = () => card.current?.getBoundingClientRect().width || 1;

  const endDrag = (event: PointerEvent, cancelled: boolean) => {
    const current = drag.current;
    if (!current || current.pointer !== event.pointerId) return;
    if (!current.dragging) {
      drag.current = undefined;
      return;
    }
    swallowClick.current = !cancelled;
    const d = cancelled ? 0 : releaseStep(current.dx, cardWidth());
    if (d !== 0) {
      drag.current = undefined;
      step(d);
    } else {
      snapBack();
      drag.current = undefined;
    }
  };

  const position = dotsWindow(index, count);
  return (
    <div class="carousel">
      {count > 1 &&
        ([-1, 1] as const).map((d) => (
          <div key={d} ref={d === -1 ? prev : next} class={d === -1 ? "flank prev" : "flank next"}>
            <article class={["room", variant, "preview"].filter(Boolean).join(" ")} inert aria-hidden="true">
              {render(items[neighbour(index, d, count)], true)}
            </article>
            <button
              type="button"
              class="neighbor"
              aria-label={translate(d === -1 ? "Предыдущая комната" : "Следующая комната")}
              onClick={() => step(d)}
            >
              {d === -1 ? <ChevronLeft aria-hidden="true" /> : <ChevronRight aria-hidden="true" />}
            </button>
          </div>
        ))}
      <article
        key={item.key}
        ref={card}
        class={["room", variant].filter(Boolean).join(" ")}
        onPointerDown={(event) => {
          // A drag whose closing click never came must not swallow this press's click.
          swallowClick.current = false;
          if (event.button !== 0 || !event.isPrimary || live.current.count <= 1 || live.current.paused || flying.current) return;
          generation.current += 1;
          cancelAnimations();
          clearShaping();
          card.current?.style.removeProperty("transform");
          drag.current = { pointer: event.pointerId, startX: event.clientX, dx: 0, dragging: false };
        }}
        onPointerMove={(event) => {
          const current = drag.current;
          if (!current || current.pointer !== event.pointerId) return;
          current.dx = event.clientX - current.startX;
          if (!current.dragging) {
            if (!isDrag(current.dx)) return;
            current.dragging = true;
            // Captured only once the press is a drag: a capture at the press would send the click to the card.
            event.currentTarget.setPointerCapture?.(event.pointerId);
          }
          if (reduced) return;
          const pose = dragPose(current.dx, cardWidth());
          shape(pose.direction, pose.progress);
          event.currentTarget.style.transform = pose.transform;
        }}
        onPointerUp={(event) => endDrag(event, false)}
        onPointerCancel={(event) => endDrag(event, true)}
        onLostPointerCapture={(event) => endDrag(event, true)}
        onClickCapture={(event) => {
          if (flying.current || swallowClick.current) {
            event.preventDefault();
            event.stopPropagation();
          }
          swallowClick.current = false;
        }}
      >
        {render(item, false)}
      </article>
      {count > 1 && (
        <div class="deckPosition" aria-live="polite" aria-atomic="true">
          <span aria-hidden="true">
            {Array.from({ length: position.count }, (_, i) => (
              <span key={position.start + i} class={position.start + i === index ? "dot current" : "dot"} />
            ))}
          </span>
          {`${index + 1} ${translate("из")} ${count}`}
        </div>
      )}
    </div>
  );
}
