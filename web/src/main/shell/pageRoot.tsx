import { useLayoutEffect } from "preact/hooks";
import { PREFERENCE_DEFAULTS, usePreference } from "../preferences";
import { WelcomeGate } from "../welcome/welcomeGate";
import { PageShell } from "./pageShell";
import { WindowBar } from "./windowBar";

/** The main page's top view; a language or theme change renders the whole page again. */
export function PageRoot() {
  const [language] = usePreference("language", PREFERENCE_DEFAULTS.language);
  const [theme] = usePreference("theme", PREFERENCE_DEFAULTS.theme);
  useLayoutEffect(() => {
    document.documentElement.setAttribute("lang", language);
    document.documentElement.setAttribute("data-theme", theme);
  }, [language, theme]);
  return (
    <>
      <WindowBar />
      <WelcomeGate>
        <PageShell />
      </WelcomeGate>
    </>
  );
}
