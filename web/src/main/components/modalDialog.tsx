import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { X } from "lucide-preact";
import { translate } from "../i18n";

/** The wider dialogs; the others take the common width. */
export type DialogWidth = "editor" | "roomForm" | "safety" | "ringing" | "photo";

export interface ModalDialogProps {
  title: string;
  width?: DialogWidth;
  /** The owner's removal; the dialog only asks for it. */
  close: () => void;
  children?: ComponentChildren;
}

export function ModalDialog({ title, width, close, children }: ModalDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const closeNow = useRef(close);
  closeNow.current = close;
  // A press counts as on the backdrop only when it both starts and ends there, so a drag that begins in a field
  // and ends outside the section does not close the dialog.
  const pressedBackdrop = useRef(false);

  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (!element.open) element.showModal();
    const cancel = (event: Event) => {
      // The owner decides whether the dialog goes; the element must not close itself.
      event.preventDefault();
      closeNow.current();
    };
    element.addEventListener("cancel", cancel);
    return () => {
      element.removeEventListener("cancel", cancel);
      if (element.open) element.close();
    };
  }, []);

  return (
    <dialog
      ref={dialog}
      class={width && `${width}Dialog`}
      aria-label={title}
      onPointerDown={(event) => {
        pressedBackdrop.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (pressedBackdrop.current && event.target === event.currentTarget) closeNow.current();
        pressedBackdrop.current = false;
      }}
    >
      <section>
        <div class="flex items-center justify-between gap-4">
          <h2>{title}</h2>
          <button type="button" class="round" aria-label={translate("Закрыть")} onClick={() => closeNow.current()}>
            <X aria-hidden="true" />
          </button>
        </div>
        {children}
      </section>
    </dialog>
  );
}
