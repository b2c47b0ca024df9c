import { afterEach, describe, expect, it, vi } from "vitest";
import { legalTopic, openLegalPage } from "../../src/main/platform/legal";

function setLanguage(language: string | null) {
  if (language === null) localStorage.removeItem("morvast.language");
  else localStorage.setItem("morvast.language", language);
  window.dispatchEvent(new Event("morvast:preferences"));
}

afterEach(() => {
  setLanguage(null);
  delete window.__MORVAST_IPC__;
  delete window.morvastDesktop;
  vi.restoreAllMocks();
});

describe("legalTopic", () => {
  it.each([
    ["terms", "ru", "terms"],
    ["privacy", "ru", "privacy"],
    ["terms", "en", "en/terms.html"],
    ["privacy", "en", "en/privacy.html"],
  ] as const)("%s in %s", (name, language, topic) => {
    expect(legalTopic(name, language)).toBe(topic);
  });
});

describe("openLegalPage", () => {
  it.each([
    ["en", "en/privacy.html"],
    ["ru", "privacy"],
    [null, "privacy"],
    ["de", "privacy"],
  ])("with language %j asks the host for %s", async (language, topic) => {
    setLanguage(language);
    const invoke = vi.fn(async () => null);
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await openLegalPage("privacy");
    expect(invoke).toHaveBeenCalledWith("open_legal", { topic });
  });

  it("prefers the desktop bridge's legal method", async () => {
    setLanguage("en");
    const legal = vi.fn();
    const invoke = vi.fn(async () => null);
    window.morvastDesktop = { legal };
    window.__MORVAST_IPC__ = { invoke, Channel: class {}, label: "main" };
    await openLegalPage("terms");
    expect(legal).toHaveBeenCalledWith("en/terms.html");
    expect(invoke).not.toHaveBeenCalled();
  });

  it("opens the maker's site in a new window without opener or referrer in a plain browser", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openLegalPage("terms");
    expect(open).toHaveBeenCalledWith("https://morvast.app/terms", "_blank", "noopener,noreferrer");
  });

  it("swallows a refused call, so callers need not wait", async () => {
    window.__MORVAST_IPC__ = { invoke: () => Promise.reject("Invalid page"), Channel: class {}, label: "main" };
    await expect(openLegalPage("terms")).resolves.toBeUndefined();
  });
});
