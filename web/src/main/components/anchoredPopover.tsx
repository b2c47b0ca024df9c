import type { ComponentChildren } from "preact";
import { createPortal } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";

export interface AnchoredPopoverProps {
  anchor: HTMLElement;
  close: () => void;
  children?: ComponentChildren;
  /** A passive hover panel: takes no focus and leaves the arrow keys alone. */
  preview?: boolean;
  label: string;
}

const GAP = 12;
const MARGIN = 10;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Left of the anchor when it fits there with room to spare, else right of it; always inside the viewport. */
export function popoverPosition(
  anchor: Box,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const { width: w, height: h } = size;
  const x = anchor.left > w + 24 ? anchor.left - w - GAP : anchor.left + anchor.width + GAP;
  const left = Math.max(MARGIN, Math.min(viewport.width - w - MARGIN, x));
  const top = Math.max(MARGIN, Math.min(viewport.height - h - MARGIN, anchor.top + (anchor.height - h) / 2));
  return { left, top };
}

export function AnchoredPopover({ anchor, close, children, preview = false, label }: AnchoredPopoverProps) {
  const panel = useRef<HTMLDivElement>(null);
  const closeNow = useRef(close);
  closeNow.current = close;

  useLayoutEffect(() => {
    const element = panel.current;
    if (!element) return;

    const place = () => {
      const r = anchor.getBoundingClientRect();
      const { left, top } = popoverPosition(
        r,
        { width: element.offsetWidth, height: element.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      );
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
    };
    place();
    const sizeWatch = typeof ResizeObserver === "function" ? new ResizeObserver(place) : undefined;
    sizeWatch?.observe(element);

    if (!preview) {
      const first = element.querySelector<HTMLElement>("button:not([disabled]), input:not([disabled])");
      first?.focus({ preventScroll: true });
    }

    // Giving the focus back to the anchor after Escape is not a focus move that asks to close again.
    let returningFocus = false;
    const outside = (target: EventTarget | null) => !(target instanceof Node && element.contains(target));
    const onPress = (event: Event) => {
      if (outside(event.target)) closeNow.current();
    };
    const onScroll = (event: Event) => {
      if (outside(event.target)) closeNow.current();
    };
    const onResize = () => closeNow.current();
    const onFocus = (event: FocusEvent) => {
      if (!returningFocus && outside(event.target)) closeNow.current();
    };
    const onKey = (event: KeyboardEvent) => {
      const arrow = event.key === "ArrowLeft" || event.key === "ArrowRight";
      if (event.key !== "Escape" && !(arrow && !preview)) return;
      // Caught before the views behind (the room carousel, an enclosing dialog) see the key. Arrows keep their
      // default, so a caret in a field of the popover still moves.
      event.stopImmediatePropagation();
      if (event.key !== "Escape") return;
      event.preventDefault();
      closeNow.current();
      if (preview) return;
      returningFocus = true;
      anchor.focus({ preventScroll: true });
      returningFocus = false;
    };

    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("scroll", onScroll, true);
    document.addEventListener("focusin", onFocus, true);
    window.addEventListener("resize", onResize);
    window.addEventListener("keydown", onKey, true);
    return () => {
      sizeWatch?.disconnect();
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("scroll", onScroll, true);
      document.removeEventListener("focusin", onFocus, true);
      window.removeEventListener("resize", onResize);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [anchor, preview]);

  const host = anchor.closest("dialog") ?? document.body;
  return createPortal(
    <div
      ref={panel}
      class={preview ? "popover peek" : "popover"}
      role={preview ? "tooltip" : "dialog"}
      aria-label={label}
      style={{ position: "fixed" }}
      onContextMenu={(event) => event.preventDefault()}
    >
      {children}
    </div>,
    host,
  );
}
