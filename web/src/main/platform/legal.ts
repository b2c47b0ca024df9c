import { desktopBridge, hostBridge, invokeCommand } from "../../shared/bridge";
import { currentLanguage } from "../i18n";
import { type Language } from "../preferences";
import { makerSite } from "./deploymentSettings";

export type LegalPage = "terms" | "privacy";

export function legalTopic(name: LegalPage, language: Language): string {
  return language === "en" ? `en/${name}.html` : name;
}

/** Opens a legal document outside the application; the callers ignore the outcome, so failures stay quiet. */
export async function openLegalPage(name: LegalPage): Promise<void> {
  const topic = legalTopic(name, currentLanguage());
  try {
    const desktop = desktopBridge();
    if (desktop && typeof desktop.legal === "function") {
      await desktop.legal(topic);
    } else if (hostBridge()) {
      await invokeCommand("open_legal", { topic });
    } else {
      window.open(`${makerSite}/${topic}`, "_blank", "noopener,noreferrer");
    }
  } catch {
    // Nothing to show: the form or panel stays as it was.
  }
}
