import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { Copy, Minus, Square, X } from "lucide-preact";
import { translate } from "../i18n";
import { nativeWindowDrag, requestWindowAction, windowActionsEnabled } from "../platform/windowAction";

const REFRESH_DELAY_MS = 80;

function WindowBarView() {
  const [maximized, setMaximized] = useState(false);
  const timer = useRef<number | undefined>(undefined);

  // The bar takes the window's top edge; the page below it scrolls inside the frame, never the body.
  useLayoutEffect(() => {
    document.body.classList.add("underWindowBar");
    return () => document.body.classList.remove("underWindowBar");
  }, []);

  useEffect(() => {
    // One refresh 80 ms after the bar appears and after each burst of resizing ends; maximising by any means
    // resizes the page, so the bar follows.
    const schedule = () => {
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(() => {
        timer.current = undefined;
        void requestWindowAction("state").then(setMaximized);
      }, REFRESH_DELAY_MS);
    };
    schedule();
    window.addEventListener("resize", schedule);
    return () => {
      window.clearTimeout(timer.current);
      window.removeEventListener("resize", schedule);
    };
  }, []);

  const toggle = () => void requestWindowAction("maximize").then(setMaximized);

  const press = (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    if (event.detail === 2) toggle();
    else void requestWindowAction("drag");
  };

  const maximizeLabel = translate(maximized ? "Восстановить окно" : "Развернуть окно");
  return (
    <div class="windowBar" onContextMenu={(event) => event.preventDefault()}>
      <div class={nativeWindowDrag ? "windowDrag nativeDrag" : "windowDrag"} onMouseDown={nativeWindowDrag ? undefined : press}>
        <img src="/heart.svg" alt="" draggable={false} />
        <span>MORVAST</span>
      </div>
      <button
        type="button"
        title={translate("Свернуть окно")}
        aria-label={translate("Свернуть окно")}
        onClick={() => void requestWindowAction("minimize")}
      >
        <Minus aria-hidden="true" />
      </button>
      <button type="button" title={maximizeLabel} aria-label={maximizeLabel} onClick={toggle}>
        {maximized ? <Copy aria-hidden="true" /> : <Square aria-hidden="true" />}
      </button>
      <button
        type="button"
        title={translate("Закрыть окно")}
        aria-label={translate("Закрыть окно")}
        onClick={() => void requestWindowAction("close")}
      >
        <X aria-hidden="true" />
      </button>
    </div>
  );
}

/** The window bar, drawn only when the page can act on its window. */
export function WindowBar() {
  return windowActionsEnabled ? <WindowBarView /> : null;
}
