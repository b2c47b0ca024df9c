import { useState } from "preact/hooks";

const QUERY = "(prefers-reduced-motion)";

let reduced: boolean | undefined;

/** Whether the system asks for reduced motion; follows the setting from the first time anyone asks. */
export function systemReducedMotion(): boolean {
  if (reduced === undefined) {
    if (typeof window.matchMedia !== "function") {
      reduced = false;
    } else {
      const query = window.matchMedia(QUERY);
      reduced = query.matches;
      query.addEventListener("change", (event) => {
        reduced = event.matches;
      });
    }
  }
  return reduced;
}

/** A view takes the value once, when it is created, and keeps it for its lifetime. */
export function useSystemReducedMotion(): boolean {
  const [value] = useState(systemReducedMotion);
  return value;
}
