import { useEffect, useRef, useState } from "preact/hooks";

export const STORAGE_PREFIX = "morvast.";
export const PREFERENCES_EVENT = "morvast:preferences";

function storage(): Storage {
  return window.localStorage;
}

/** The text stored under "morvast." + name, or null. A storage that cannot be read counts as holding nothing. */
export function readStored(name: string): string | null {
  try {
    return storage().getItem(STORAGE_PREFIX + name);
  } catch {
    return null;
  }
}

export function readPreference(name: string, fallback = ""): string {
  return readStored(name) ?? fallback;
}

/**
 * Stores the text and announces the change to the whole page. A refused write throws to the caller before
 * anything is announced; the value stored before stays as it was.
 */
export function writePreference(name: string, value: string): void {
  storage().setItem(STORAGE_PREFIX + name, value);
  window.dispatchEvent(new Event(PREFERENCES_EVENT));
}

/** Calls the listener after every write on this page and every storage change made by another page. */
export function subscribePreferences(listener: () => void): () => void {
  window.addEventListener(PREFERENCES_EVENT, listener);
  window.addEventListener("storage", listener);
  return () => {
    window.removeEventListener(PREFERENCES_EVENT, listener);
    window.removeEventListener("storage", listener);
  };
}

/**
 * Binds a view to one stored choice. The value is read on every render; after any change event the view
 * renders again only when the text under its own key differs from what it showed.
 */
export function usePreference(name: string, fallback = ""): [string, (value: string) => void] {
  const value = readPreference(name, fallback);
  const shown = useRef(value);
  shown.current = value;
  const [, setRevision] = useState(0);
  useEffect(() => {
    const readAgain = () => {
      if (readPreference(name, fallback) !== shown.current) setRevision((revision) => revision + 1);
    };
    const unsubscribe = subscribePreferences(readAgain);
    // A change between the render and this subscription would otherwise go unseen.
    readAgain();
    return unsubscribe;
  }, [name, fallback]);
  return [value, (next: string) => writePreference(name, next)];
}
