import { createContext } from "preact";
import { useCallback, useContext, useEffect, useRef, useState } from "preact/hooks";

export const TOAST_MS = 3100;

/** One toast line at a time: a newer one replaces the older at once and runs its own time. */
export function useToast(): [string, (text: string) => void, () => void] {
  const [text, setText] = useState("");
  const timer = useRef<number | undefined>(undefined);
  const clear = useCallback(() => {
    window.clearTimeout(timer.current);
    setText("");
  }, []);
  const show = useCallback((next: string) => {
    window.clearTimeout(timer.current);
    setText(next);
    timer.current = window.setTimeout(() => setText(""), TOAST_MS);
  }, []);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  return [text, show, clear];
}

export const ToastContext = createContext<(text: string) => void>(() => {});

/** The shell's `showToast` for the views below it. */
export function useShowToast(): (text: string) => void {
  return useContext(ToastContext);
}
