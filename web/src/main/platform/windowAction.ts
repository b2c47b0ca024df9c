import { desktopBridge, hostBridge, invokeCommand } from "../../shared/bridge";

export type WindowAction = "drag" | "minimize" | "maximize" | "close" | "attention" | "clear" | "state";

type DesktopWindowAction = (action: WindowAction) => unknown;

export interface WindowActionRoute {
  /** Whether the page runs inside a window it can act on; without it the window bar is not drawn. */
  enabled: boolean;
  /** The desktop bridge's own method, taken once; its window bar region is a system drag region instead. */
  nativeDrag: boolean;
  request(action: WindowAction): Promise<boolean>;
}

/** Decides the route once, from what the page sees at this moment. */
export function windowActionRoute(): WindowActionRoute {
  const desktop = desktopBridge();
  const method = typeof desktop?.windowAction === "function" ? (desktop.windowAction as DesktopWindowAction) : undefined;
  const label = hostBridge()?.label;
  const enabled = method !== undefined || (typeof label === "string" && label !== "");
  return {
    enabled,
    nativeDrag: method !== undefined,
    async request(action) {
      if (!enabled) return false;
      try {
        const answer = method ? await method.call(desktop, action) : await invokeCommand<unknown>("window_action", { action });
        return answer === true;
      } catch {
        return false;
      }
    },
  };
}

const route = windowActionRoute();

export const windowActionsEnabled = route.enabled;
export const nativeWindowDrag = route.nativeDrag;

/** Resolves with the window's answer, or false when disabled or on any failure; never rejects. */
export function requestWindowAction(action: WindowAction): Promise<boolean> {
  return route.request(action);
}
