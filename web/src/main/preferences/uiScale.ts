import { useLayoutEffect } from "preact/hooks";
import { PREFERENCE_DEFAULTS, uiLimitOf } from "./choices";
import { usePreference } from "./store";

/**
 * Binds the document's --ui-limit to the size choice; the frame calls it while it is shown. A layout effect,
 * so the first paint already has the chosen size. When the frame goes, the limit goes with it, so the
 * welcome form shows at the style sheet's own size.
 */
export function useUiScale(): void {
  const [size] = usePreference("size", PREFERENCE_DEFAULTS.size);
  useLayoutEffect(() => {
    const root = document.documentElement.style;
    root.setProperty("--ui-limit", uiLimitOf(size));
    return () => root.removeProperty("--ui-limit");
  }, [size]);
}
